// The browser build's checks, in the installed headless Chromium with its software WebGL:
//   node run.mjs SITE_DIR SCRIPTS_DIR [CHECK...]
// SITE_DIR is the built page (build/web/site), SCRIPTS_DIR the scenario scripts (tests/scripts).
// TW_NATIVE names the desktop build's tarnwick: the first frame is compared with its window's.
// Prints "ok NAME" or "not ok NAME: WHY" per check and exits 1 when one failed.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {launch, phonePage, serve, sleep, startRun, tapButton, waitForFrames} from "./browser.mjs";
import {checkScripts} from "./scripts.mjs";

const [site, scriptsDir, ...only] = process.argv.slice(2);
if (!site || !scriptsDir) {
  console.error("usage: node run.mjs SITE_DIR SCRIPTS_DIR [CHECK...]");
  process.exit(2);
}
if (!fs.existsSync(path.join(site, "tarnwick.wasm"))) {
  console.error(`error: ${site} holds no built page (run scripts/web.sh --build-only)`);
  process.exit(2);
}

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// The pixels of a PNG (base64), read back through a 2D canvas of the page itself.
async function pngPixels(page, png) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    return {width: image.width, height: image.height, rgba: Array.from(pixels)};
  }, png);
}

async function screenshotPixels(page) {
  return pngPixels(page, await page.screenshot({encoding: "base64"}));
}

// The desktop build's main menu in its window on a virtual display, as a PNG (base64).
function desktopMainMenu() {
  const native = process.env.TW_NATIVE;
  if (!native || !fs.existsSync(native))
    throw new Error("TW_NATIVE must name the desktop build's tarnwick, to compare with");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-desktop-"));
  try {
    const png = path.join(dir, "menu.png");
    fs.writeFileSync(path.join(dir, "menu.tw"),
                     `load "Main Menu"\nframes 3\nscreenshot "${png}"\n`);
    execFileSync(path.join(repo, "scripts/with-xvfb.sh"),
                 [native, "script", path.join(dir, "menu.tw"), "--window", "--data-dir",
                  path.join(dir, "data")], {stdio: ["ignore", "ignore", "inherit"]});
    return fs.readFileSync(png).toString("base64");
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

function pixelAt(shot, fx, fy) {
  const x = Math.floor(fx * (shot.width - 1)), y = Math.floor(fy * (shot.height - 1));
  const i = (y * shot.width + x) * 4;
  return shot.rgba.slice(i, i + 3);
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
async function inspect(page, line) {
  const lines = await page.evaluate((l) => window.tarnwick.inspect(l), line);
  return lines.join("\n");
}

async function ballX(page) {
  const line = await inspect(page, "ball");
  const match = /^ball = (\S+) /.exec(line);
  if (!match) throw new Error("cannot read the ball: " + line);
  return Number(match[1]);
}

async function dragAcrossLowerThird(page, fromX, toX) {
  const {width, height} = page.viewport();
  const y = Math.round(0.85 * height);
  await page.touchscreen.touchStart(Math.round(fromX * width), y);
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(Math.round((fromX + (toX - fromX) * i / steps) * width), y);
    await sleep(30);
  }
  await page.touchscreen.touchEnd();
}

async function freshPage(browser, options = {}) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, options);
  page.closeContext = () => context.close();
  return page;
}

const checks = {
  // The first frame: the sky at the top and the road in front of the camera, in the colours
  // the desktop's window draws them; the canvas has the screen's pixel ratio, at most 2.
  async firstFrame(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const shot = await screenshotPixels(page);
    const desktop = await pngPixels(page, desktopMainMenu());
    const places = {"sky at the top": [0.5, 0.01], "sky at the side": [0.02, 0.3],
                    "road ahead": [0.5, 0.97], "road at the side": [0.1, 0.97]};
    for (const [what, [fx, fy]] of Object.entries(places)) {
      const web = pixelAt(shot, fx, fy), want = pixelAt(desktop, fx, fy);
      if (distance(web, want) > 24)
        throw new Error(`the ${what} is ${web} in the browser, ${want} on the desktop`);
    }
    const sky = pixelAt(shot, 0.5, 0.01), road = pixelAt(shot, 0.5, 0.97);
    if (distance(sky, road) < 30) throw new Error(`sky ${sky} and road ${road} look the same`);
    const dpr = await page.evaluate(() => [window.devicePixelRatio, Module.canvas.width,
                                           Module.canvas.clientWidth]);
    if (dpr[1] !== Math.min(dpr[0], 2) * dpr[2])
      throw new Error(`the canvas is ${dpr[1]} pixels wide for ${dpr[2]} at pixel ratio ${dpr[0]}`);
    await page.closeContext();
  },

  // A finger dragged across the lower third steers the ball; a run ends in the results panel;
  // after a reload the balance and the best score are still there.
  async touchRunAndReload(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                            Module.SDL2.audioContext.state);
    // Headless Chromium lets sound start on its own; a phone's browser keeps it suspended.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    if (await audio() !== "suspended") throw new Error(`the sound is ${await audio()}`);
    await startRun(page);
    if (await audio() !== "running") throw new Error(`after the first touch the sound is ${await audio()}`);
    // Suspended again (a phone does after a call): the next touch brings it back.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    const before = await ballX(page);
    await dragAcrossLowerThird(page, 0.5, 0.8);
    const after = await ballX(page);
    if (await audio() !== "running") throw new Error(`after a later touch the sound is ${await audio()}`);
    if (!(Math.abs(after - before) > 0.5))
      throw new Error(`the drag moved the ball from x ${before} to ${after}`);
    // The ball rolls on until it meets an obstacle; the continue offer is turned down by touch.
    await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                     "Respawn.continueads = shown", {timeout: 120000, polling: 200});
    await tapButton(page, "NoThanks");
    await page.waitForFunction(() => window.tarnwick.inspect("get collide.panel")[0] ===
                                     "collide.panel = shown", {timeout: 30000, polling: 200});
    const kept = "pref get money\npref get highscore";
    const played = await inspect(page, kept);
    if (/highscore = (0|missing)$/m.test(played)) throw new Error("the run scored nothing: " + played);
    await page.waitForFunction(() => window.tarnwick.syncs > 0, {timeout: 10000});
    await sleep(1000);  // the write-back of the last frames
    await page.reload();
    await waitForFrames(page, 3);
    const reloaded = await inspect(page, kept);
    if (reloaded !== played) throw new Error(`after the reload ${reloaded}, before it ${played}`);
    if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
    await page.closeContext();
  },

  // The rewarded ad's stand-in: its countdown plays over the game, and it pays when done.
  async adCountdown(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await page.waitForFunction(() => window.tarnwick.buttonRect("FreeDiamondsAd"), {timeout: 20000});
    await sleep(3000);  // the stand-in network loads its ad after a delay
    await tapButton(page, "FreeDiamondsAd");
    await page.waitForFunction(() => window.tarnwick.inspect("pref get money")[0] === "pref money = 200",
                               {timeout: 60000, polling: 250}).catch(async () => {
      await page.screenshot({path: path.join(os.tmpdir(), "tarnwick-ad.png")});
      throw new Error("the ad never paid: " + await inspect(page, "pref get money"));
    });
    await page.closeContext();
  },

  // A link opens in a new tab; a share goes to the browser's share sheet, or to the clipboard
  // where there is none.
  async linksAndShare(browser, server) {
    for (const sheet of [true, false]) {
      const page = await freshPage(browser);
      await page.evaluateOnNewDocument((sheet) => {
        window.opened = [];
        window.shared = [];
        window.open = (url, target) => { window.opened.push([url, target]); return null; };
        if (sheet) navigator.share = async (data) => { window.shared.push(["sheet", data.text]); };
        else delete Navigator.prototype.share;
        Object.defineProperty(navigator, "clipboard", {value: {
          writeText: async (text) => { window.shared.push(["clipboard", text]); }}});
      }, sheet);
      await page.goto(server.url);
      await waitForFrames(page, 3);
      if (sheet) {
        await tapButton(page, "SettingsButton");
        await page.waitForFunction(() => window.tarnwick.buttonRect("PlayStoreButton"));
        await tapButton(page, "PlayStoreButton");
        await page.waitForFunction(() => window.opened.length > 0, {timeout: 5000});
        const [url, target] = await page.evaluate(() => window.opened[0]);
        if (!/^https?:\/\//.test(url) || target !== "_blank")
          throw new Error(`the link opened ${url} in ${target}`);
        await page.reload();  // back to the main menu as it opens
        await waitForFrames(page, 3);
      }
      await startRun(page);
      await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                       "Respawn.continueads = shown", {timeout: 120000, polling: 200});
      await tapButton(page, "NoThanks");
      await page.waitForFunction(() => window.tarnwick.buttonRect("ShareTextButton"), {timeout: 30000});
      await tapButton(page, "ShareTextButton");
      await page.waitForFunction(() => window.shared.length > 0, {timeout: 5000});
      const [how, text] = await page.evaluate(() => window.shared[0]);
      const want = sheet ? "sheet" : "clipboard";
      if (how !== want || !text) throw new Error(`the share went to the ${how} ("${text}"), not the ${want}`);
      await page.closeContext();
    }
  },

  // A stored file that is not a store is moved aside, as on the desktop, and the game starts
  // afresh on a new one.
  async damagedStoreMovedAside(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    // Damaged behind the game's back, as a browser's storage can be, and written to IndexedDB.
    await page.evaluate(() => new Promise((done, fail) => {
      FS.writeFile("/data/prefs.db", "this is not a store");
      for (const companion of ["/data/prefs.db-wal", "/data/prefs.db-shm"])
        try { FS.unlink(companion); } catch {}
      FS.syncfs(false, (err) => (err ? fail(err) : done()));
    }));
    await page.reload();
    await waitForFrames(page, 3);
    const files = await page.evaluate(() => FS.readdir("/data"));
    const aside = files.filter((f) => f.startsWith("prefs.db") && f !== "prefs.db" &&
                                      !f.endsWith("-wal") && !f.endsWith("-shm"));
    if (aside.length !== 1) throw new Error("nothing moved aside: " + files.join(" "));
    const kept = await page.evaluate((f) => FS.readFile("/data/" + f, {encoding: "utf8"}), aside[0]);
    if (kept !== "this is not a store") throw new Error(`${aside[0]} holds "${kept}"`);
    const money = await inspect(page, "pref get money");
    if (money !== "pref money = 100") throw new Error("the fresh store reads " + money);
    await page.closeContext();
  },

  // Without storage the game says so once and plays on.
  async storageRefused(browser, server) {
    const page = await freshPage(browser);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "indexedDB", {
        get: () => ({open() { throw new DOMException("denied", "SecurityError"); }}),
      });
    });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const notice = await page.$eval("#notice", (n) => [getComputedStyle(n).display, n.textContent]);
    if (notice[0] === "none" || !/will not be saved/.test(notice[1]))
      throw new Error(`no notice on screen: ${notice}`);
    if (await page.evaluate(() => window.tarnwick.storage) !== "refused")
      throw new Error("the page does not know storage was refused");
    await startRun(page);
    const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
    await sleep(1000);
    if (await page.evaluate(() => window.tarnwick.framesDrawn) <= frames)
      throw new Error("the game stopped drawing");
    await page.closeContext();
  },

  // Every scenario script prints in the browser what it prints headless.
  async scripts(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url + "?scripts");
    await page.waitForFunction(() => window.tarnwick && window.tarnwick.ready, {timeout: 60000});
    const failures = await checkScripts(page, scriptsDir);
    if (failures.length) throw new Error(failures.join("\n"));
    await page.closeContext();
  },
};

const server = await serve(path.resolve(site));
const browser = await launch();
let failed = 0;
try {
  for (const [name, check] of Object.entries(checks)) {
    if (only.length && !only.includes(name)) continue;
    const started = Date.now();
    try {
      await check(browser, server);
      console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`not ok ${name}: ${e.message}`);
    }
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
