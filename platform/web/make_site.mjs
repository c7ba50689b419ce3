// Puts the browser build's site together, to be served as is by any static host:
//   node make_site.mjs LINK_DIR SOURCE_DIR SITE_DIR
// LINK_DIR holds what the link made (tarnwick.js, tarnwick.wasm), SOURCE_DIR the page's own
// files (platform/web/site). SITE_DIR is made afresh:
// - the game's files and the page's script get their content's hash in their names, so that
//   they can be cached for good: a new build has new names;
// - index.html names them (and the game's size, for the loading bar);
// - sw.js, the service worker, gets the list of every file and the build's version;
// - every file that compresses well gets a .br and a .gz beside it, for servers that send
//   what the browser accepts (scripts/serve-site.mjs, nginx's gzip_static, ...).
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [linkDir, sourceDir, siteDir] = process.argv.slice(2);
if (!linkDir || !sourceDir || !siteDir) {
  console.error("usage: node make_site.mjs LINK_DIR SOURCE_DIR SITE_DIR");
  process.exit(2);
}

const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
const hashed = (name, bytes) => {
  const ext = path.extname(name);
  return `${path.basename(name, ext)}.${hashOf(bytes)}${ext}`;
};
// Worth compressing: text and the WebAssembly; images are compressed already.
const COMPRESSED = new Set([".html", ".js", ".wasm", ".json", ".webmanifest", ".svg", ".css"]);

function write(name, bytes) {
  fs.writeFileSync(path.join(siteDir, name), bytes);
  if (!COMPRESSED.has(path.extname(name))) return;
  const br = zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}});
  const gz = zlib.gzipSync(bytes, {level: 9});
  if (br.length < bytes.length) fs.writeFileSync(path.join(siteDir, name + ".br"), br);
  if (gz.length < bytes.length) fs.writeFileSync(path.join(siteDir, name + ".gz"), gz);
}

fs.rmSync(siteDir, {recursive: true, force: true});
fs.mkdirSync(siteDir, {recursive: true});

const read = (dir, name) => fs.readFileSync(path.join(dir, name));
const wasm = read(linkDir, "tarnwick.wasm");
const game = read(linkDir, "tarnwick.js");
const page = read(sourceDir, "page.js");
const names = {
  wasm: hashed("tarnwick.wasm", wasm),
  game: hashed("tarnwick.js", game),
  page: hashed("page.js", page),
};
write(names.wasm, wasm);
write(names.game, game);
write(names.page, page);

// The rest of the page's files keep their names: the address the player installed (index.html,
// the manifest, the icons) and the worker's own, which browsers look for by name.
const kept = fs.readdirSync(sourceDir, {recursive: true})
    .filter((f) => fs.statSync(path.join(sourceDir, f)).isFile())
    .filter((f) => !["page.js", "index.html", "sw.js"].includes(f));
for (const file of kept) {
  fs.mkdirSync(path.join(siteDir, path.dirname(file)), {recursive: true});
  write(file, read(sourceDir, file));
}

const index = read(sourceDir, "index.html").toString()
    .replaceAll("@PAGE_JS@", names.page).replaceAll("@GAME_JS@", names.game)
    .replaceAll("@GAME_WASM@", names.wasm).replaceAll("@GAME_WASM_BYTES@", String(wasm.length));
write("index.html", Buffer.from(index));

// The worker caches the whole site; a new build is a new version with a new list.
const files = ["./", "index.html", names.page, names.game, names.wasm, ...kept];
const version = hashOf(Buffer.from(files.join("\n") + index));
const worker = read(sourceDir, "sw.js").toString()
    .replace("@VERSION@", version).replace('"@FILES@"', JSON.stringify(files));
write("sw.js", Buffer.from(worker));

const brotli = fs.readdirSync(siteDir).filter((f) => f.endsWith(".br"))
    .reduce((sum, f) => sum + fs.statSync(path.join(siteDir, f)).size, 0);
console.log(`site ${siteDir}: version ${version}, ${(wasm.length / 1e6).toFixed(2)} MB of ` +
            `WebAssembly, ${(brotli / 1e6).toFixed(2)} MB compressed with brotli`);
