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
import {launch, phonePage, playARun, serve, sleep, storedFiles, waitForFrames} from
    "../../tests/web/browser.mjs";

const [site, runsArgument = "30"] = process.argv.slice(2);
const runs = Number(runsArgument);
if (!site || !(runs >= 3)) {
  console.error("usage: node bench/web/long_play.mjs SITE_DIR [RUNS, at least 3]");
  process.exit(2);
}
const LARGEST_STORED_BYTES = 1e6;
const LARGEST_SLOWDOWN = 1.5;

const inspect = async (page, line) => (await page.evaluate((l) => window.tarnwick.inspect(l), line))[0];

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
  const bytes = Object.values(await page.evaluate(storedFiles)).reduce((sum, n) => sum + n, 0);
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
