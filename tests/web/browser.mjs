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
