// The browser build's figures, in the installed headless Chromium with its software renderer:
//   node bench/web/run.mjs SITE_DIR NATIVE_TARNWICK
// - the headless "Game" frame through the page's script function against the native binary
//   running the same script (the difference of a long and a short run, per frame);
// - from page load to the first drawn frame (median of fresh loads, no cache, no storage);
// - what one page load downloads;
// - as a phone player meets it (390 x 844 at pixel ratio 3, the CPU slowed 4x): the first visit
//   over a slow link (1.6 Mbps, 150 ms round trip) to the first frame, and what it transferred;
//   a repeat visit once the service worker has kept the site and the save is written (median
//   and fastest of five, with the steps of the fastest start, and what a traced one compiled of
//   the WebAssembly); the frame rate in a run, the main thread's time per frame and the
//   processor time per frame of the GPU process, where software WebGL rasterises.
// Arguments after the two paths name the parts to run (frame, load, phone; default all).
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {launch, phonePage, serve, sleep, startRun, waitForFrames} from "../../tests/web/browser.mjs";

const [site, native, ...parts] = process.argv.slice(2);
const PARTS = ["frame", "load", "phone"];
if (!site || !native || parts.some((p) => !PARTS.includes(p))) {
  console.error(`usage: node bench/web/run.mjs SITE_DIR NATIVE_TARNWICK [${PARTS.join("|")}...]`);
  process.exit(2);
}
const runs = (part) => parts.length === 0 || parts.includes(part);
const LONG = 20000, SHORT = 100, ROUNDS = 7, LOADS = 5, REPEATS = 5;
// Steering sways across the road so that the ball rolls into diamonds and obstacles, and a
// boost every two seconds lets it smash through them, as the native Game-frame benchmark keeps
// its ball going.
const script = (frames) => `load "Game"\nframes 1\n` +
    Array.from({length: frames / 50}, (_, i) =>
        (i % 4 === 0 ? "contact trigger CollectBoost\n" : "") +
        `steer ${[-1.5, 0, 1.5, 0][i % 4]}\nframes 50`).join("\n") + "\nget collide.CanCont\nball\n";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const row = (name, value, unit, bound) => console.log(
    `${name.padEnd(46)} ${value.padStart(10)} ${unit.padEnd(6)} ${bound}`);

// A phone: its screen, its slower CPU, and optionally its slow link. `transferred()` is what
// crossed the link so far, compressed as it was sent, headers included.
const PHONE = {width: 390, height: 844, pixelRatio: 3};
const SLOW_LINK = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                   uploadThroughput: 0.75e6 / 8};
async function phone(context, {slowLink}) {
  const page = await phonePage(context, PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  if (slowLink) await cdp.send("Network.emulateNetworkConditions", SLOW_LINK);
  await cdp.send("Emulation.setCPUThrottlingRate", {rate: 4});
  await cdp.send("Performance.enable");
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  page.transferred = () => bytes;
  page.cdp = cdp;
  return page;
}

// The processor time (ms) a process of this machine has had so far, all its threads.
function processorMs(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  const ticksPerSecond = 100;  // USER_HZ on Linux
  return (Number(fields[11]) + Number(fields[12])) * 1000 / ticksPerSecond;
}

// The browser's GPU process: with software WebGL it is where the rasteriser draws every pixel.
// It is a grandchild of the browser (through its zygote).
function gpuProcess(browser) {
  const parentOf = new Map();
  const gpu = [];
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      parentOf.set(Number(pid),
                   Number(fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[1]));
      if (fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=gpu-process"))
        gpu.push(Number(pid));
    } catch {}  // gone meanwhile
  }
  const browserPid = browser.process().pid;
  return gpu.find((pid) => {
    for (let p = parentOf.get(pid); p > 1; p = parentOf.get(p)) if (p === browserPid) return true;
    return false;
  }) ?? null;
}

// Frames drawn, the page's main-thread busy time and the GPU process's processor time per frame,
// over `seconds` of a run.
async function runFrames(page, seconds, gpuPid) {
  const busy = async () => (await page.cdp.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  const gpu = () => (gpuPid ? processorMs(gpuPid) : NaN);
  const frames0 = await page.evaluate(() => window.tarnwick.framesDrawn);
  const busy0 = await busy(), gpu0 = gpu(), started = Date.now();
  await sleep(seconds * 1000);
  const frames = await page.evaluate(() => window.tarnwick.framesDrawn) - frames0;
  const elapsed = (Date.now() - started) / 1000;
  const perFrame = (ms) => ms / Math.max(frames, 1);
  return {fps: frames / elapsed, busyMs: perFrame((await busy() - busy0) * 1000),
          gpuMs: perFrame(gpu() - gpu0)};
}

async function phoneFigures(browser, server) {
  const context = await browser.createBrowserContext();
  try {
    const first = await phone(context, {slowLink: true});
    await first.goto(server.url);
    await waitForFrames(first, 1, 180000);
    const firstMs = await first.evaluate(() => window.tarnwick.firstFrameMs);
    const firstBytes = first.transferred();
    // The player stays until the service worker has kept the site and the game has written its
    // save, as anyone who plays does: a player coming back has a store to open.
    await first.waitForFunction(async () => (await navigator.serviceWorker.ready).active.state ===
                                            "activated", {timeout: 120000});
    await first.waitForFunction(() => window.tarnwick.syncs > 0 && window.tarnwick.allSaved(),
                                {timeout: 60000});
    await first.close();
    // Back later, the same browser: the worker answers from what it kept. The median and the
    // fastest of a few visits (on a busy machine every slower one was slowed by something else),
    // with the steps of the fastest start (the page's own marks).
    const repeats = [];
    for (let i = 0; i < REPEATS; i++) {
      const again = await phone(context, {slowLink: true});
      await again.goto(server.url);
      await waitForFrames(again, 1, 180000);
      repeats.push(await again.evaluate(() => ({ms: window.tarnwick.firstFrameMs,
                                                  steps: window.tarnwick.startup})));
      await again.close();
    }
    const repeat = median(repeats.map((r) => r.ms));
    const fastest = [...repeats].sort((a, b) => a.ms - b.ms)[0];
    const compiled = await wasmCompiledOnARepeatVisit(context, server);
    const player = await phone(context, {slowLink: false});
    await player.goto(server.url);
    await waitForFrames(player, 3);
    await startRun(player);
    const {fps, busyMs, gpuMs} = await runFrames(player, 6, gpuProcess(browser));
    await player.close();
    row("phone: first visit to first frame", firstMs.toFixed(0), "ms", "<= 8000");
    row("phone: first visit transferred", (firstBytes / 1e6).toFixed(2), "MB", "<= 2.0");
    row("phone: repeat visit to first frame (median)", repeat.toFixed(0), "ms", "<= 1000");
    row("phone: repeat visit to first frame (fastest)", fastest.ms.toFixed(0), "ms", "<= 1000");
    console.log("  its steps (ms from navigation start): " +
                Object.entries(fastest.steps || {}).map(([step, ms]) => `${step} ${ms}`).join(", "));
    row("phone: repeat visit, wasm functions compiled", String(compiled.functions), "", "");
    row("phone: repeat visit, their compile time", compiled.ms.toFixed(0), "ms", "");
    row("phone: repeat visit, wasm from the code cache", compiled.fromCache ? "yes" : "no", "", "");
    row("phone: frames a second in a run", fps.toFixed(1), "fps", ">= 55");
    row("phone: main-thread time per frame", busyMs.toFixed(1), "ms", "");
    row("phone: GPU process (rasteriser) time per frame", gpuMs.toFixed(1), "ms", "");
    row("phone: the rasteriser's share of the two", (100 * gpuMs / (gpuMs + busyMs)).toFixed(0),
        "%", "");
  } finally {
    await context.close();
  }
}

// One more repeat visit, traced: the browser compiles each WebAssembly function the first time
// it runs, on the page's thread, unless it took the module's code from its code cache. How many
// the start compiles and how long that takes (the trace adds a little), and whether the cache
// was used.
async function wasmCompiledOnARepeatVisit(context, server) {
  const page = await phone(context, {slowLink: true});
  await page.tracing.start({categories: ["v8.wasm", "disabled-by-default-devtools.timeline"]});
  await page.goto(server.url);
  await waitForFrames(page, 1, 180000);
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8")).traceEvents;
  await page.close();
  const lazy = events.filter((e) => e.name === "wasm.CompileLazy" && e.ph === "X");
  return {functions: lazy.length, ms: lazy.reduce((sum, e) => sum + e.dur / 1000, 0),
          fromCache: events.some((e) => e.name === "v8.wasm.moduleCacheHit")};
}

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
  if (runs("frame")) await frameCost();
  if (runs("load")) await loads();
  if (runs("phone")) await phoneFigures(browser, server);
} finally {
  await browser.close();
  await server.close();
}

async function frameCost() {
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
  row("Game frame, browser (us)", webFrame.toFixed(1), "us", "");
  row("Game frame, native (us)", nativeFrame.toFixed(1), "us", "");
  row("Game frame, browser / native", (webFrame / nativeFrame).toFixed(2), "x", "<= 2");
  await page.close();
}

// Page load to first frame on this machine's loopback, and the download.
async function loads() {
  const times = [];
  let bytes = 0;
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.createBrowserContext();
    const p = await phonePage(context);
    const before = server.stats.bytes;
    await p.goto(server.url);
    await waitForFrames(p, 1);
    times.push(await p.evaluate(() => window.tarnwick.firstFrameMs));
    bytes = server.stats.bytes - before;
    await context.close();
  }
  row("page load to first frame (median)", median(times).toFixed(0), "ms", "<= 3000");
  row("download of one page load", (bytes / 1e6).toFixed(2), "MB", "<= 10");
}
