// What a long sitting does to the browser's save, in the installed headless Chromium:
//   node bench/web/long_play.mjs SITE_DIR [RUNS]
// Plays RUNS runs (default 30) by touch on one page, each steered hard to one side so that it
// meets an obstacle within seconds, turned down at the continue offer, played again from the
// results. Prints the bytes of the files the page keeps in IndexedDB afterwards (bound: under
// 1 MB) and the page's main-thread time over the first 5 s of a run, with the CPU slowed 4x as
// on a phone, on the fresh store (its second run: the first holds the page's start-up, the
// service worker's caching) and in the last run (bound: within 1.5x). Prints PASS or
// FAIL and exits with 1 on FAIL. Before the log was emptied after every commit and the page's
// writes were coalesced, the files grew by about 170 KB a run and the time by half.
import path from "node:path";
import {launch, phonePage, serve, sleep, tapButton, waitForFrames} from "../../tests/web/browser.mjs";

const [site, runsArgument = "30"] = process.argv.slice(2);
const runs = Number(runsArgument);
if (!site || !(runs >= 3)) {
  console.error("usage: node bench/web/long_play.mjs SITE_DIR [RUNS, at least 3]");
  process.exit(2);
}
const LARGEST_STORED_BYTES = 1e6;
const LARGEST_SLOWDOWN = 1.5;

const inspect = async (page, line) => (await page.evaluate((l) => window.tarnwick.inspect(l), line))[0];

// The bytes of the files the page keeps in IndexedDB (IDBFS keeps the data folder in a database
// named after it, a record per file).
async function storedBytes() {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open("/data");
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const records = await new Promise((done, fail) => {
    const all = db.transaction("FILE_DATA").objectStore("FILE_DATA").getAll();
    all.onsuccess = () => done(all.result);
    all.onerror = () => fail(all.error);
  });
  db.close();
  return records.reduce((sum, record) => sum + (record.contents ? record.contents.byteLength : 0), 0);
}

// A finger held down in the lower third and moved to the left edge: the ball steers hard left.
async function steerHardLeft(page) {
  const {width, height} = page.viewport();
  const y = Math.round(0.85 * height);
  await page.touchscreen.touchStart(Math.round(0.5 * width), y);
  for (let step = 1; step <= 12; step++) {
    await page.touchscreen.touchMove(Math.round((0.5 - 0.48 * step / 12) * width), y);
    await sleep(30);
  }
  await page.touchscreen.touchEnd();
}

// One run, started by `startButton` (the menu's or the results'), played to its results. The
// button is tapped again while the run has not started: the results' buttons take taps only once
// the panel has come in.
async function playARun(page, startButton) {
  const played = await inspect(page, "pref get playcount");
  const started = () => page.waitForFunction(
      (before) => window.tarnwick.inspect("pref get playcount")[0] !== before &&
                  window.tarnwick.inspect("get collide.panel")[0] === "collide.panel = hidden",
      {timeout: 5000, polling: 100}, played).then(() => true, () => false);
  let taps = 0;
  do {
    if (++taps > 6) throw new Error(`${startButton} did not start a run after ${played}`);
    await tapButton(page, startButton);
  } while (!(await started()));
  await steerHardLeft(page);
  await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                   "Respawn.continueads = shown", {timeout: 120000, polling: 100});
  await tapButton(page, "NoThanks");
  await page.waitForFunction(() => window.tarnwick.inspect("get collide.panel")[0] ===
                                   "collide.panel = shown", {timeout: 30000, polling: 100});
}

// The main thread's busy time over the first 5 s of a run, CPU slowed 4x; the run then ends.
async function mainThreadOverARun(page, devtools, startButton) {
  const busySeconds = async () => (await devtools.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  await devtools.send("Emulation.setCPUThrottlingRate", {rate: 4});
  const busy = await busySeconds(), started = Date.now();
  const run = playARun(page, startButton);
  await sleep(5000);
  const ms = (await busySeconds() - busy) * 1000 * 5000 / (Date.now() - started);
  await devtools.send("Emulation.setCPUThrottlingRate", {rate: 1});
  await run;
  return ms;
}

const server = await serve(path.resolve(site));
const browser = await launch();
let ok = false;
try {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await page.goto(server.url);
  await waitForFrames(page, 3);
  const devtools = await page.createCDPSession();
  await devtools.send("Performance.enable");
  const started = Date.now();
  await playARun(page, "PlayButton");
  const fresh = await mainThreadOverARun(page, devtools, "RestartButton");
  for (let run = 3; run < runs; run++) await playARun(page, "RestartButton");
  const after = await mainThreadOverARun(page, devtools, "RestartButton");
  await page.waitForFunction(() => window.tarnwick.allSaved(), {timeout: 10000, polling: 100});
  const bytes = await page.evaluate(storedBytes);
  const played = await inspect(page, "pref get playcount");
  console.log(`${played} (${((Date.now() - started) / 1000).toFixed(0)} s of play)`);
  console.log(`stored files after the last run: ${bytes} bytes (bound ${LARGEST_STORED_BYTES})`);
  console.log(`main-thread time per 5 s of a run, CPU 4x slower: ${fresh.toFixed(0)} ms on the ` +
              `fresh store, ${after.toFixed(0)} ms in the last run (bound ${LARGEST_SLOWDOWN}x)`);
  if (page.errors.length) console.log("the page reported: " + page.errors.join("; "));
  ok = bytes < LARGEST_STORED_BYTES && after <= LARGEST_SLOWDOWN * fresh && !page.errors.length;
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
console.log(ok ? "PASS" : "FAIL");
process.exit(ok ? 0 : 1);
