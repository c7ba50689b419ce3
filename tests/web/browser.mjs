// The installed Chromium, headless with its software WebGL, and a local server for the page.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import {serveSite} from "../../scripts/serve-site.mjs";

// Serves `root` on 127.0.0.1 at a free port as scripts/web.sh does; resolves to {url, close,
// stats} (stats.bytes: the bytes of the bodies sent, compressed as they were sent).
export function serve(root) {
  return serveSite(root, {host: "127.0.0.1", port: 0});
}

// The chromium on PATH, or the one CHROMIUM names.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"}).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (Debian package chromium), and CHROMIUM is not set");
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-chromium-"));
  const args = [
    "--headless=new", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic",
    "--disable-default-apps", "--mute-audio", "--autoplay-policy=user-gesture-required",
    // WebGL 2 on the CPU: SwiftShader through ANGLE.
    "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium's sandbox refuses to start as root; users are not root, and keep it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          userDataDir, protocolTimeout: 600000});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}

// The page asks its own origin for the games server's health check; a host without the server
// (the checks' static server, any static host) answers 404, which the browser logs as an error.
// That answer is how the page learns to keep the local stand-in, not a fault of the page.
function isGamesServerProbe(message) {
  return new URL(message.location()?.url ?? "", "http://x/").pathname === "/v1/health";
}

// A phone-shaped page (portrait, pixel ratio 2 unless told, touch) that collects the page's
// errors.
export async function phonePage(browser, {width = 360, height = 640, pixelRatio = 2} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: pixelRatio, isMobile: true,
                          hasTouch: true});
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() !== "error" || isGamesServerProbe(m)) return;
    page.errors.push(m.text());
  });
  return page;
}

// Waits until the page's game has drawn `frames` frames.
export async function waitForFrames(page, frames, timeout = 60000) {
  await page.waitForFunction((n) => window.tarnwick && (window.tarnwick.error ||
                                    window.tarnwick.framesDrawn >= n), {timeout}, frames);
  const error = await page.evaluate(() => window.tarnwick.error);
  if (error) throw new Error("the page failed: " + error);
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Taps the middle of the button of the object `name`, found where the game put it.
export async function tapButton(page, name) {
  const rect = await page.evaluate((n) => window.tarnwick.buttonRect(n), name);
  if (!rect) throw new Error(`no button ${name} on screen`);
  await page.touchscreen.tap(Math.round(rect.x + rect.width / 2),
                             Math.round(rect.y + rect.height / 2));
}

// Plays from the main menu: the PLAY button, then waits for the run's ball.
export async function startRun(page) {
  await tapButton(page, "PlayButton");
  await page.waitForFunction(() => /^ball = /.test(window.tarnwick.inspect("ball")[0]),
                             {timeout: 30000});
  await sleep(300);  // the run's first frames
}

// The files the page keeps in IndexedDB, {path: bytes} (IDBFS keeps the data folder in a
// database named after it, a record per file and folder). Run in the page.
export async function storedFiles() {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open("/data");
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const files = await new Promise((done, fail) => {
    const store = db.transaction("FILE_DATA").objectStore("FILE_DATA");
    const keys = store.getAllKeys(), records = store.getAll();
    records.onsuccess = () => done(Object.fromEntries(records.result.map((record, i) =>
        [keys.result[i], record.contents ? record.contents.byteLength : 0])));
    records.onerror = () => fail(records.error);
  });
  db.close();
  return files;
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
export async function playARun(page, startButton) {
  const played = (await page.evaluate(() => window.tarnwick.inspect("pref get playcount")))[0];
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
