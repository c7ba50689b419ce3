// Serves the browser build's site (build/web/site) as a good static host would:
//   node scripts/serve-site.mjs SITE_DIR [--host ADDR] [--port N] [--check]
// - a file is sent as its precompressed .br or .gz copy when the browser accepts that encoding;
// - files whose names carry their content's hash are cached for a year, the rest (the page, the
//   service worker, the manifest, the icons) are checked again on every visit;
// - nothing outside SITE_DIR is ever read.
// --check only tries the address and port: it says whether they are free, and serves nothing.
// --games-server URL passes every request under /v1/ on to the game's games server (on this
// machine), so the page reaches it on its own origin.
// Also imported by the browser checks and the web bench (serveSite).
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {fileURLToPath} from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".png": "image/png", ".svg": "image/svg+xml", ".css": "text/css; charset=utf-8",
  ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8",
};
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

// The file a request names inside `root`, or null: no "..", no folder, nothing hidden.
function fileFor(root, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (name.endsWith("/")) name += "index.html";
  const file = path.resolve(root, "." + path.posix.normalize("/" + name));
  if (!file.startsWith(root + path.sep)) return null;
  if (path.basename(file).startsWith(".")) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// The copy to send: the smallest encoding the browser accepts that was made, else the file.
function pickEncoding(file, acceptEncoding) {
  const accepted = new Set((acceptEncoding || "").split(",").map((e) => e.split(";")[0].trim()));
  for (const [encoding, suffix] of ENCODINGS)
    if (accepted.has(encoding) && fs.existsSync(file + suffix)) return {encoding, file: file + suffix};
  return {encoding: null, file};
}

// Sends a /v1/ request on to the games server as it came, and its answer back.
function passOn(gamesServer, req, res) {
  const target = new URL(req.url, gamesServer);
  const headers = {...req.headers, host: target.host};
  const forwarded = http.request(target, {method: req.method, headers}, (answer) => {
    res.writeHead(answer.statusCode, answer.headers);
    answer.pipe(res);
  });
  forwarded.on("error", () => {
    if (!res.headersSent) res.writeHead(502, {"Content-Type": "application/json"});
    res.end(JSON.stringify({error: "unavailable", message: "the games server cannot be reached"}));
  });
  req.pipe(forwarded);
}

function handle(root, stats, req, res, gamesServer) {
  if (gamesServer && new URL(req.url, "http://site").pathname.startsWith("/v1/")) {
    passOn(gamesServer, req, res);
    return;
  }
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, {Allow: "GET, HEAD"}).end();
    return;
  }
  const url = new URL(req.url, "http://site");
  const file = fileFor(root, url.pathname);
  if (!file || /\.(br|gz)$/.test(file)) {
    res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
    return;
  }
  const sent = pickEncoding(file, req.headers["accept-encoding"]);
  const stat = fs.statSync(sent.file);
  const etag = `"${crypto.createHash("sha1").update(`${sent.file}:${stat.size}:${stat.mtimeMs}`)
      .digest("hex").slice(0, 16)}"`;
  const headers = {
    "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
    "Cache-Control": HASHED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
    "Vary": "Accept-Encoding",
    "ETag": etag,
    "X-Content-Type-Options": "nosniff",
  };
  if (sent.encoding) headers["Content-Encoding"] = sent.encoding;
  if (req.headers["if-none-match"] === etag) {
    res.writeHead(304, headers).end();
    return;
  }
  headers["Content-Length"] = stat.size;
  res.writeHead(200, headers);
  if (req.method === "HEAD") {
    res.end();
    return;
  }
  stats.bytes += stat.size;
  fs.createReadStream(sent.file).pipe(res);
}

// Listens on host:port (port 0: any free one). Resolves to {url, stats, close}; rejects with a
// one-line message when the address cannot be had.
export function serveSite(root, {host = "127.0.0.1", port = 8080, gamesServer = null} = {}) {
  root = path.resolve(root);
  const stats = {bytes: 0};
  const server = http.createServer((req, res) => handle(root, stats, req, res, gamesServer));
  return new Promise((resolve, reject) => {
    server.once("error", (e) => reject(new Error(listenError(e, host, port))));
    server.listen(port, host, () => {
      const where = server.address();
      const shown = where.family === "IPv6" ? `[${where.address}]` : where.address;
      resolve({url: `http://${shown}:${where.port}/`, stats,
               close: () => new Promise((done) => server.close(done))});
    });
  });
}

function listenError(e, host, port) {
  if (e.code === "EADDRINUSE")
    return `port ${port} on ${host} is taken by another program; choose another with --port N`;
  if (e.code === "EACCES") return `port ${port} on ${host} needs more rights; choose one above 1023`;
  if (e.code === "EADDRNOTAVAIL" || e.code === "ENOTFOUND")
    return `${host} is not an address of this machine`;
  return `cannot listen on ${host}:${port}: ${e.message}`;
}

function parseArgs(args) {
  const options = {host: "127.0.0.1", port: 8080, check: false, site: null, gamesServer: null};
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === "--check") options.check = true;
    else if (arg === "--host" && i + 1 < args.length) options.host = args[++i];
    else if (arg === "--games-server" && i + 1 < args.length) {
      options.gamesServer = args[++i];
      if (!/^http:\/\/(127\.0\.0\.1|localhost|\[::1\]):\d+$/.test(options.gamesServer))
        throw new Error(`--games-server ${options.gamesServer}: a server on this machine, http://127.0.0.1:PORT`);
    }
    else if (arg === "--port" && i + 1 < args.length) {
      const port = args[++i];
      if (!/^\d+$/.test(port) || Number(port) < 1 || Number(port) > 65535)
        throw new Error(`--port ${port}: the port is a number from 1 to 65535`);
      options.port = Number(port);
    } else if (!arg.startsWith("--") && !options.site) options.site = arg;
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!options.site) throw new Error("usage: serve-site.mjs SITE_DIR [--host ADDR] [--port N] [--check] [--games-server URL]");
  return options;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    const options = parseArgs(process.argv.slice(2));
    if (!options.check && !fs.existsSync(path.join(options.site, "index.html")))
      throw new Error(`${options.site} holds no built site (scripts/web.sh --build-only makes it)`);
    const served = await serveSite(options.site, options);
    if (options.check) {
      await served.close();
    } else {
      console.log(`serving the game at ${served.url} (Ctrl-C stops)`);
    }
  } catch (e) {
    console.error(`error: ${e.message}`);
    process.exit(1);
  }
}
