// The browser build's figures, in the installed headless Chromium with its software renderer:
//   node bench/web/run.mjs SITE_DIR NATIVE_TARNWICK
// - the headless "Game" frame through the page's script function against the native binary
//   running the same script (the difference of a long and a short run, per frame);
// - from page load to the first drawn frame (median of fresh loads, no cache, no storage);
// - what one page load downloads.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {launch, phonePage, serve, waitForFrames} from "../../tests/web/browser.mjs";

const [site, native] = process.argv.slice(2);
if (!site || !native) {
  console.error("usage: node bench/web/run.mjs SITE_DIR NATIVE_TARNWICK");
  process.exit(2);
}
const LONG = 20000, SHORT = 100, ROUNDS = 7, LOADS = 5;
// Steering sways across the road so that the ball rolls into diamonds and obstacles, and a
// boost every two seconds lets it smash through them, as the native Game-frame benchmark keeps
// its ball going.
const script = (frames) => `load "Game"\nframes 1\n` +
    Array.from({length: frames / 50}, (_, i) =>
        (i % 4 === 0 ? "contact trigger CollectBoost\n" : "") +
        `steer ${[-1.5, 0, 1.5, 0][i % 4]}\nframes 50`).join("\n") + "\nget collide.CanCont\nball\n";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function nativeMs(frames, round) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-bench-"));
  const file = path.join(dir, "bench.tw");
  fs.writeFileSync(file, script(frames));
  const started = process.hrtime.bigint();
  execFileSync(native, ["script", file, "--data-dir", path.join(dir, "data"), "--seed", String(round)],
               {stdio: "ignore"});
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  fs.rmSync(dir, {recursive: true, force: true});
  return ms;
}

const server = await serve(path.resolve(site));
const browser = await launch();
try {
  // Frame cost.
  const page = await phonePage(browser);
  await page.goto(server.url + "?scripts");
  await page.waitForFunction(() => window.tarnwick && window.tarnwick.ready);
  const webMs = async (frames, round) => page.evaluate((text, round) => {
    const started = performance.now();
    const r = window.tarnwick.runScript(text, ["--data-dir", "/bench/" + Math.random(), "--seed",
                                               String(round)]);
    if (r.status !== 0) throw new Error(r.errors);
    return performance.now() - started;
  }, script(frames), round);
  // The same run each round, both sides taking turns; the fastest of the rounds counts, since
  // on a busy machine every slower one was slowed by something else.
  const fastest = {webLong: Infinity, webShort: Infinity, nativeLong: Infinity, nativeShort: Infinity};
  const keep = (key, ms) => { fastest[key] = Math.min(fastest[key], ms); };
  for (let round = 1; round <= ROUNDS; round++) {
    keep("webLong", await webMs(LONG, 1));
    keep("nativeLong", nativeMs(LONG, 1));
    keep("webShort", await webMs(SHORT, 1));
    keep("nativeShort", nativeMs(SHORT, 1));
  }
  const perFrameUs = (long, short) => (long - short) / (LONG - SHORT) * 1000;
  const webFrame = perFrameUs(fastest.webLong, fastest.webShort);
  const nativeFrame = perFrameUs(fastest.nativeLong, fastest.nativeShort);

  // Page load to first frame, and the download.
  const loads = [];
  let bytes = 0;
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.createBrowserContext();
    const p = await phonePage(context);
    const before = server.stats.bytes;
    await p.goto(server.url);
    await waitForFrames(p, 1);
    loads.push(await p.evaluate(() => window.tarnwick.firstFrameMs));
    bytes = server.stats.bytes - before;
    await context.close();
  }
  const row = (name, value, unit, bound) => console.log(
      `${name.padEnd(42)} ${value.padStart(10)} ${unit.padEnd(6)} ${bound}`);
  row("Game frame, browser (us)", webFrame.toFixed(1), "us", "");
  row("Game frame, native (us)", nativeFrame.toFixed(1), "us", "");
  row("Game frame, browser / native", (webFrame / nativeFrame).toFixed(2), "x", "<= 2");
  row("page load to first frame (median)", median(loads).toFixed(0), "ms", "<= 3000");
  row("download of one page load", (bytes / 1e6).toFixed(2), "MB", "<= 10");
} finally {
  await browser.close();
  await server.close();
}
