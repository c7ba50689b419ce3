// The browser build's checks, in the installed headless Chromium with its software WebGL:
//   node run.mjs SITE_DIR SCRIPTS_DIR [CHECK...]
// SITE_DIR is the built page (build/web/site), SCRIPTS_DIR the scenario scripts (tests/scripts).
// TW_NATIVE names the desktop build's tarnwick: the first frame is compared with its window's.
// Prints "ok NAME" or "not ok NAME: WHY" per check and exits 1 when one failed.
import {execFileSync, spawnSync} from "node:child_process";
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {launch, phonePage, playARun, serve, sleep, startRun, storedFiles, tapButton,
        waitForFrames} from "./browser.mjs";
import {serveSite} from "../../scripts/serve-site.mjs";
import {checkScripts} from "./scripts.mjs";

const [site, scriptsDir, ...only] = process.argv.slice(2);
if (!site || !scriptsDir) {
  console.error("usage: node run.mjs SITE_DIR SCRIPTS_DIR [CHECK...]");
  process.exit(2);
}
if (!fs.existsSync(path.join(site, "index.html"))) {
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

// Watches the main menu's +100 ad to its end, until the balance reads `money` and the page has
// written it back to the browser's storage.
async function earnTheAdsDiamonds(page, money) {
  await page.waitForFunction(() => window.tarnwick.buttonRect("FreeDiamondsAd"), {timeout: 20000});
  await sleep(3000);  // the stand-in network loads its ad after a delay
  await tapButton(page, "FreeDiamondsAd");
  await page.waitForFunction((want) => window.tarnwick.inspect("pref get money")[0] ===
                             `pref money = ${want}`, {timeout: 60000, polling: 250}, money);
  // The ad's close button, at the top right of its screen; the game draws again once it is gone.
  const {width} = page.viewport();
  await page.touchscreen.tap(width - 40, 40);
  const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
  await page.waitForFunction((n) => window.tarnwick.framesDrawn > n + 3, {timeout: 10000}, frames);
  await page.waitForFunction(() => window.tarnwick.allSaved(), {timeout: 10000, polling: 100});
}

// The notice that this visit's progress will not be kept is on screen.
async function saysItWillNotSave(page) {
  const notice = await page.$eval("#notice", (n) => [getComputedStyle(n).display, n.textContent]);
  if (notice[0] === "none" || !/will not be saved/.test(notice[1]))
    throw new Error(`no notice on screen: ${notice}`);
}

// A run starts and the game goes on drawing.
async function playsOn(page) {
  await startRun(page);
  const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
  await sleep(1000);
  if (await page.evaluate(() => window.tarnwick.framesDrawn) <= frames)
    throw new Error("the game stopped drawing");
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
    await saysItWillNotSave(page);
    if (await page.evaluate(() => window.tarnwick.storage) !== "refused")
      throw new Error("the page does not know storage was refused");
    await playsOn(page);
    await page.closeContext();
  },

  // Installable: the manifest names the app with its icons at the sizes phones ask for; the
  // service worker keeps the site, so that without a connection a reload still starts the
  // game, and a run can be played.
  async installableAndOffline(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      const json = await response.json();
      const icons = await Promise.all(json.icons.map(async (icon) => {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        return {...icon, width: image.naturalWidth, height: image.naturalHeight};
      }));
      return {type: response.headers.get("content-type"), json, icons};
    });
    const {json} = manifest;
    if (!/manifest\+json/.test(manifest.type)) throw new Error(`the manifest is served as ${manifest.type}`);
    for (const [field, want] of [["name", "Tarnwick"], ["short_name", "Tarnwick"],
                                 ["display", "standalone"], ["orientation", "portrait"]])
      if (json[field] !== want) throw new Error(`the manifest's ${field} is ${json[field]}`);
    for (const field of ["theme_color", "background_color"])
      if (!/^#[0-9a-f]{6}$/i.test(json[field] || "")) throw new Error(`the manifest's ${field} is ${json[field]}`);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.type === "image/png");
      if (!icon || icon.width !== size || icon.height !== size)
        throw new Error(`no ${size} px PNG icon of that size: ${JSON.stringify(icon)}`);
    }
    if (!manifest.icons.some((i) => i.purpose === "maskable")) throw new Error("no maskable icon");

    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active.state ===
                                           "activated", {timeout: 30000});
    await page.reload();  // from now on the worker answers the page
    await waitForFrames(page, 3);
    if (!await page.evaluate(() => !!navigator.serviceWorker.controller))
      throw new Error("the service worker does not control the page");
    const before = server.stats.bytes;
    await page.setOfflineMode(true);
    await page.reload();
    await waitForFrames(page, 3);
    await startRun(page);
    await page.setOfflineMode(false);
    if (server.stats.bytes !== before) throw new Error("offline, the server was still asked");
    if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
    await page.closeContext();
  },

  // A new build served: the worker updates itself, keeps only the new build's files, and the
  // player's saves stay.
  async serviceWorkerUpdates(browser) {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-site-"));
    fs.cpSync(site, copy, {recursive: true});
    const local = await serve(copy);
    try {
      const page = await freshPage(browser);
      await page.goto(local.url);
      await waitForFrames(page, 3);
      await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active, {timeout: 30000});
      const saved = await inspect(page, "pref get money\npref get highscore");
      const oldCaches = await page.evaluate(() => caches.keys());
      // The next build: another version of the worker (and of the page).
      const worker = path.join(copy, "sw.js");
      fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/const VERSION = "[^"]+"/,
                                                                         'const VERSION = "next"'));
      for (const suffix of [".br", ".gz"]) fs.rmSync(worker + suffix, {force: true});
      await page.reload();
      await waitForFrames(page, 3);
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === "tarnwick-site-next";
      }, {timeout: 30000}).catch(async () => {
        throw new Error(`caches ${JSON.stringify(await page.evaluate(() => caches.keys()))}, ` +
                        `before ${JSON.stringify(oldCaches)}`);
      });
      await page.reload();
      await waitForFrames(page, 3);
      const after = await inspect(page, "pref get money\npref get highscore");
      if (after !== saved) throw new Error(`after the update ${after}, before it ${saved}`);
      await page.closeContext();
    } finally {
      await local.close();
      fs.rmSync(copy, {recursive: true, force: true});
    }
  },

  // The first visit stays under 2 MB: the game's files travel compressed.
  async firstVisitBytes(browser, server) {
    const page = await freshPage(browser);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    let bytes = 0;
    const encodings = {};
    cdp.on("Network.responseReceived", (e) => {
      encodings[new URL(e.response.url).pathname] = e.response.headers["content-encoding"] ||
                                                    e.response.headers["Content-Encoding"];
    });
    cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active.state ===
                                           "activated", {timeout: 30000});
    const wasm = Object.keys(encodings).find((p) => p.endsWith(".wasm"));
    if (encodings[wasm] !== "br") throw new Error(`${wasm} came as ${encodings[wasm] || "is"}`);
    if (bytes > 2.0e6) throw new Error(`the first visit took ${(bytes / 1e6).toFixed(2)} MB`);
    await page.closeContext();
  },

  // Any phone's shape: the game fills the screen with no band, the bars keep to the edges clear
  // of the notch and the home bar; sideways, the player is asked to turn the phone.
  async fillsThePhone(browser, server) {
    for (const [width, height] of [[390, 844], [360, 780]]) {
      const page = await freshPage(browser, {width, height});
      await page.goto(server.url);
      await waitForFrames(page, 3);
      await startRun(page);
      const box = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      if (box.join() !== [0, 0, width, height].join())
        throw new Error(`at ${width}x${height} the game covers ${box}`);
      const shot = await screenshotPixels(page);
      for (const [what, fx, fy] of [["top", 0.5, 0.002], ["bottom", 0.5, 0.998],
                                    ["left", 0.002, 0.5], ["right", 0.998, 0.5]]) {
        const pixel = pixelAt(shot, fx, fy);
        if (distance(pixel, [0, 0, 0]) < 40) throw new Error(`a dark band at the ${what}: ${pixel}`);
      }
      const pause = await page.evaluate(() => window.tarnwick.buttonRect("PauseButton"));
      if (!(pause.y < 0.08 * height)) throw new Error(`the pause button is at y ${pause.y}`);
      // A notch of 47 px and a home bar of 34: the bars move clear of them.
      await page.evaluate(() => {
        document.getElementById("safe-area").style.padding = "47px 0 34px 0";
        window.dispatchEvent(new Event("resize"));
      });
      await sleep(200);
      const clear = await page.evaluate(() => window.tarnwick.buttonRect("PauseButton"));
      if (!(clear.y >= 47)) throw new Error(`under a 47 px notch the pause button is at y ${clear.y}`);
      await page.closeContext();
    }
    // Turned sideways during a run: asked to turn it back, and the run waits paused.
    const sideways = await freshPage(browser);
    await sideways.goto(server.url);
    await waitForFrames(sideways, 3);
    await startRun(sideways);
    await sideways.setViewport({width: 844, height: 390, deviceScaleFactor: 2, isMobile: true,
                                hasTouch: true});
    await sideways.waitForFunction(() => window.tarnwick.inspect("get mechanics.panelopt")[0] ===
                                         "mechanics.panelopt = shown", {timeout: 5000})
        .catch(() => { throw new Error("turned sideways, the run went on"); });
    const turn = await sideways.$eval("#turn", (t) => [getComputedStyle(t).display, t.textContent]);
    if (turn[0] === "none" || !/Turn your phone/.test(turn[1])) throw new Error(`sideways: ${turn}`);
    const touchable = await sideways.evaluate(() => [getComputedStyle(document.body).touchAction,
                                                     getComputedStyle(document.body).overscrollBehaviorX]);
    if (touchable.join() !== "none,none") throw new Error(`the page lets a finger ${touchable}`);
    await sideways.closeContext();
  },

  // Every screen a phone player meets, on the smallest phone (360x640) and a tall one (390x844):
  // each control a finger can reach at least 44 x 44 CSS pixels, each letter at least 12 pixels
  // tall, read where the game draws them and takes presses. Each screen is reached by touch.
  async thumbSizedControls(browser, server) {
    for (const [width, height] of [[360, 640], [390, 844]]) {
      const page = await freshPage(browser, {width, height});
      await page.goto(server.url);
      await waitForFrames(page, 3);
      const tooSmall = [];
      const someFrames = async () => {
        const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
        await page.waitForFunction((n) => window.tarnwick.framesDrawn > n + 2, {timeout: 10000},
                                   frames);
      };
      const measure = async (screen) => {
        await someFrames();
        const met = await page.evaluate(() => window.tarnwick.widgetsMet());
        if (!met.some((w) => w.control)) tooSmall.push(`${screen}: no control on screen`);
        for (const w of met) {
          const size = `${w.width.toFixed(1)} x ${w.height.toFixed(1)}`;
          if (w.control && (w.width < 43.99 || w.height < 43.99))
            tooSmall.push(`${screen} ${w.path}: control ${size}`);
          if (w.letters > 0 && w.letters < 11.99)
            tooSmall.push(`${screen} ${w.path}: letters ${w.letters.toFixed(1)}`);
        }
      };
      const visit = async (screen, open, close) => {
        for (const name of open) await tapButton(page, name), await someFrames();
        await measure(screen);
        for (const name of close) await tapButton(page, name), await someFrames();
      };
      await measure("menu");
      await visit("settings", ["SettingsButton"], ["SettingsClose"]);
      await visit("more games", ["MoreGamesButton"], ["MoreGamesClose"]);
      await visit("statistics", ["StatisticsButton"], ["StatisticsClose"]);
      await visit("shop", ["ShopButton"], []);
      await visit("shop roads", ["RoadsTab"], []);
      await visit("shop skies", ["SkiesTab"], ["BallsTab"]);
      await visit("not enough diamonds", ["BallRED"], ["NoMoneyClose", "ShopClose"]);
      await visit("achievements", ["AchievementsButton"], []);
      await visit("achievements page 2", ["AchievementsNextPage"], ["AchievementsClose"]);
      await sleep(3000);  // the stand-in network loads its ad after a delay
      await visit("ad", ["FreeDiamondsAd"], ["AdClose"]);
      await startRun(page);
      await measure("run");
      await visit("paused", ["PauseButton"], []);
      await visit("paused settings", ["OptionsSettings"], ["SettingsClose", "OptionsResume"]);
      await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                       "Respawn.continueads = shown", {timeout: 120000, polling: 200});
      await measure("continue offer");
      await tapButton(page, "NoThanks");
      await page.waitForFunction(() => window.tarnwick.inspect("get collide.panel")[0] ===
                                       "collide.panel = shown", {timeout: 30000, polling: 200});
      await measure("results");
      await visit("power-ups", ["ResultsPowerUps"], ["PowerUpClose"]);
      await visit("doubling", ["DoubleItButton"], ["DoubleMoneyClose"]);
      await visit("shop from the results", ["ResultsShop"], ["ShopClose"]);
      await page.closeContext();
      if (tooSmall.length) throw new Error(`at ${width}x${height}:\n  ${tooSmall.join("\n  ")}`);
    }
  },

  // Put away during a run: paused for the player, the sound stopped; back again, the pause
  // panel waits and the ball has not moved. The back gesture pauses a run too. After a crash
  // neither presses pause: the continue offer comes up on its own. Outside a run in play the
  // back gesture changes nothing and never leaves the game.
  async hiddenPausesTheRun(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await startRun(page);
    await page.waitForFunction(() => window.tarnwick.inspect("get PlayerMovement.enabled")[0] ===
                                     "PlayerMovement.enabled = true", {timeout: 10000});
    const setVisibility = (state) => page.evaluate((state) => {
      Object.defineProperty(document, "visibilityState", {configurable: true, get: () => state});
      Object.defineProperty(document, "hidden", {configurable: true, get: () => state === "hidden"});
      document.dispatchEvent(new Event("visibilitychange"));
    }, state);
    await setVisibility("hidden");
    const ballAway = await inspect(page, "ball");
    const audio = await page.evaluate(() => Module.SDL2.audioContext.state);
    await sleep(1000);
    await setVisibility("visible");
    await sleep(500);
    const ballBack = await inspect(page, "ball");
    const panel = await inspect(page, "get mechanics.panelopt");
    if (panel !== "mechanics.panelopt = shown") throw new Error(`back on the page: ${panel}`);
    // Still where it was, but for the rounding of the physics that goes on under the panel.
    const [away, back] = [ballAway, ballBack].map((b) => b.split(" ").slice(2).map(Number));
    if (away.some((v, i) => Math.abs(v - back[i]) > 0.01))
      throw new Error(`the ball moved from ${ballAway} to ${ballBack}`);
    if (audio !== "suspended") throw new Error(`while away the sound was ${audio}`);
    // Resumed, then the back gesture: paused again, and the page is still the game.
    await tapButton(page, "OptionsResume");
    await page.waitForFunction(() => window.tarnwick.inspect("get mechanics.panelopt")[0] ===
                                     "mechanics.panelopt = hidden", {timeout: 5000});
    await sleep(300);
    await page.goBack();
    await page.waitForFunction(() => window.tarnwick.inspect("get mechanics.panelopt")[0] ===
                                     "mechanics.panelopt = shown", {timeout: 5000});

    // Put away, and the back gesture, in the pause after a crash: nothing is pressed, so the
    // continue offer that ends the pause is not hidden under the pause panel; the sound still
    // stops while away, and the crashed ball stays where it lies.
    await tapButton(page, "OptionsResume");
    await page.waitForFunction(() => window.tarnwick.inspect("get mechanics.panelopt")[0] ===
                                     "mechanics.panelopt = hidden", {timeout: 5000});
    await page.waitForFunction(() => window.tarnwick.inspect("get PlayerMovement.enabled\n" +
                                                             "get mechanics.panelopt").join() ===
                                     "PlayerMovement.enabled = false,mechanics.panelopt = hidden",
                               {timeout: 120000, polling: 50})
        .catch(() => { throw new Error("the ball never crashed"); });
    const crashedAt = await inspect(page, "ball");
    await setVisibility("hidden");
    const audioAtCrash = await page.evaluate(() => Module.SDL2.audioContext.state);
    if (await inspect(page, "get Respawn.continueads") !== "Respawn.continueads = hidden")
      throw new Error("the crash pause was over before the page was put away");
    await page.goBack();
    await setVisibility("visible");
    await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                     "Respawn.continueads = shown", {timeout: 20000})
        .catch(() => { throw new Error("no continue offer after the crash pause"); });
    const offered = await inspect(page, "get mechanics.panelopt\nball");
    if (offered !== "mechanics.panelopt = hidden\n" + crashedAt)
      throw new Error(`with the continue offer up: ${offered}; at the crash ${crashedAt}`);
    if (audioAtCrash !== "suspended") throw new Error(`while away the sound was ${audioAtCrash}`);
    // Back again with the offer up: it waits, and the page is still the game.
    await page.goBack();
    await sleep(500);
    if (page.url() !== server.url) throw new Error(`the back gesture with the offer up left for ${page.url()}`);
    const waiting = await inspect(page, "get Respawn.continueads\nget mechanics.panelopt");
    if (waiting !== "Respawn.continueads = shown\nmechanics.panelopt = hidden")
      throw new Error(`the back gesture with the offer up left ${waiting}`);
    // Outside a run the gesture changes nothing either, however often it is made: over the
    // results, over a panel opened from them, and on the main menu the page stays the game and
    // what is up stays up.
    const backTwice = async (where, stillUp) => {
      for (let gesture = 0; gesture < 2; gesture++) await page.goBack(), await sleep(300);
      if (page.url() !== server.url) throw new Error(`back twice ${where} left for ${page.url()}`);
      if (!await page.evaluate((name) => window.tarnwick.buttonRect(name), stillUp))
        throw new Error(`back twice ${where} took ${stillUp} away`);
    };
    const tapWhenUp = async (name) => {
      await page.waitForFunction((n) => window.tarnwick.buttonRect(n), {timeout: 30000}, name)
          .catch(() => { throw new Error(`no ${name} came up`); });
      await sleep(300);  // a tap as a panel comes in may be lost
      await tapButton(page, name);
    };
    await tapWhenUp("NoThanks");
    await page.waitForFunction(() => window.tarnwick.inspect("get collide.panel")[0] ===
                                     "collide.panel = shown", {timeout: 30000, polling: 200});
    await backTwice("over the results", "ResultsShop");
    for (const [open, close] of [["ResultsShop", "ShopClose"], ["ResultsPowerUps", "PowerUpClose"]]) {
      await tapWhenUp(open);
      await page.waitForFunction((n) => window.tarnwick.buttonRect(n), {timeout: 10000}, close);
      await backTwice(`over ${open}'s panel`, close);
      await tapWhenUp(close);
    }
    await tapWhenUp("HomeButton");
    await page.waitForFunction(() => window.tarnwick.buttonRect("PlayButton"), {timeout: 30000});
    await backTwice("on the main menu", "PlayButton");
    if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
    await page.closeContext();
  },

  // The menu's music sounds once the player has touched the page (browsers keep a page silent
  // until then); it is worked out after the first frame, and must still start.
  async menuMusicPlays(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const {width, height} = page.viewport();
    await page.touchscreen.tap(Math.round(width / 2), Math.round(height * 0.16));  // the sky
    await page.waitForFunction(() => {
      const buffer = Module.SDL2.audio && Module.SDL2.audio.currentOutputBuffer;
      if (!buffer || Module.SDL2.audioContext.state !== "running") return false;
      return buffer.getChannelData(0).some((sample) => Math.abs(sample) > 0.01);
    }, {timeout: 10000, polling: 100}).catch(() => { throw new Error("the menu stays silent"); });
    if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
    await page.closeContext();
  },

  // A run draws without waiting on the GPU process: no WebGL call that has to ask it for an
  // answer (state, errors, pixels) in any frame. A phone at pixel ratio 3 gets a drawing buffer
  // at 2.
  async drawsWithoutWaitingOnTheGpu(browser, server) {
    const page = await freshPage(browser, {width: 390, height: 844, pixelRatio: 3});
    await page.evaluateOnNewDocument(() => {
      const asks = (name) => (/^(get|is)/.test(name) && name !== "isContextLost") ||
                             ["readPixels", "checkFramebufferStatus", "finish", "clientWaitSync"]
                                 .includes(name);
      window.gpuQuestions = {};
      const methods = WebGL2RenderingContext.prototype;
      for (const name of Object.getOwnPropertyNames(methods)) {
        const method = Object.getOwnPropertyDescriptor(methods, name).value;
        if (typeof method !== "function" || !asks(name)) continue;
        methods[name] = function (...args) {
          window.gpuQuestions[name] = (window.gpuQuestions[name] || 0) + 1;
          return method.apply(this, args);
        };
      }
    });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const buffer = await page.evaluate(() => [Module.canvas.width, Module.canvas.clientWidth]);
    if (buffer[0] !== 2 * buffer[1]) throw new Error(`at pixel ratio 3 the buffer is ${buffer}`);
    await startRun(page);
    const asked = await page.evaluate(async () => {
      window.gpuQuestions = {};
      const from = window.tarnwick.framesDrawn;
      while (window.tarnwick.framesDrawn < from + 30) await new Promise(requestAnimationFrame);
      return window.gpuQuestions;
    });
    if (Object.keys(asked).length) throw new Error(`in 30 frames of a run: ${JSON.stringify(asked)}`);
    await page.closeContext();
  },

  // scripts/web.sh checks where it is to serve before it builds anything: a taken port, a port
  // that is not one and an address of another machine each stop it with one line saying so.
  async servingChecksItsAddress() {
    const taken = http.createServer();
    await new Promise((listening) => taken.listen(0, "127.0.0.1", listening));
    const port = taken.address().port;
    try {
      const cases = [
        [["--port", String(port)], `error: port ${port} on 127.0.0.1 is taken by another program`],
        [["--port", "80a"], "error: --port 80a: the port is a number from 1 to 65535"],
        [["--host", "203.0.113.9", "--port", String(port)],
         "error: 203.0.113.9 is not an address of this machine"],
      ];
      for (const [args, want] of cases) {
        const run = spawnSync(path.join(repo, "scripts/web.sh"), args,
                              {encoding: "utf8", timeout: 120000});
        const said = run.stderr.trim();
        if (run.status !== 1 || said.split("\n").length !== 1 || !said.startsWith(want))
          throw new Error(`web.sh ${args.join(" ")}: status ${run.status}, said "${said}"`);
        if (run.stdout.includes("Building")) throw new Error(`web.sh ${args.join(" ")} built first`);
      }
    } finally {
      taken.close();
    }
  },

  // A lost drawing context is given back and drawn again, and the game goes on; one that never
  // comes back leaves a "tap to reload" screen, and the reload finds the save.
  async contextLostAndRestored(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    const before = await screenshotPixels(page);
    await page.evaluate(() => {
      window.loseContext = Module.ctx.getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    await sleep(500);
    await page.evaluate(() => window.loseContext.restoreContext());
    await page.waitForFunction(() => window.tarnwick.contextRestored === 1, {timeout: 10000});
    const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
    await page.waitForFunction((n) => window.tarnwick.framesDrawn >= n, {timeout: 10000},
                               frames + 10).catch(() => {
      throw new Error("no frames after the context came back");
    });
    const after = await screenshotPixels(page);
    for (const [fx, fy] of [[0.5, 0.01], [0.5, 0.97], [0.5, 0.55]]) {
      if (distance(pixelAt(before, fx, fy), pixelAt(after, fx, fy)) > 24)
        throw new Error(`at ${fx},${fy} ${pixelAt(after, fx, fy)}, before the loss ${pixelAt(before, fx, fy)}`);
    }
    await startRun(page);  // and the game plays on

    const money = await inspect(page, "pref get money");
    await page.evaluate(() => window.loseContext.loseContext());
    await page.waitForFunction(() => getComputedStyle(document.getElementById("reload")).display !== "none",
                               {timeout: 10000});
    const button = await page.$("#reload button");
    const box = await button.boundingBox();
    await Promise.all([page.waitForNavigation(), page.touchscreen.tap(box.x + box.width / 2,
                                                                      box.y + box.height / 2)]);
    await waitForFrames(page, 3);
    if (await inspect(page, "pref get money") !== money) throw new Error("the save was lost");
    await page.closeContext();
  },

  // A share with the screenshot carries the picture as a file, the page's own address, and no
  // path of the game's files; a crash vibrates the phone.
  async shareCarriesNoPath(browser, server) {
    const page = await freshPage(browser);
    await page.evaluateOnNewDocument(() => {
      window.shared = [];
      window.vibrations = 0;
      navigator.vibrate = () => { window.vibrations++; return true; };
      navigator.canShare = (data) => Array.isArray(data.files);
      navigator.share = async (data) => {
        window.shared.push({title: data.title, text: data.text, url: data.url,
                            files: (data.files || []).map((f) => [f.name, f.type, f.size])});
      };
    });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await startRun(page);
    await page.waitForFunction(() => window.tarnwick.inspect("get Respawn.continueads")[0] ===
                                     "Respawn.continueads = shown", {timeout: 120000, polling: 200});
    if (await page.evaluate(() => window.vibrations) < 1) throw new Error("the crash did not vibrate");
    await tapButton(page, "NoThanks");
    await page.waitForFunction(() => window.tarnwick.buttonRect("ShareButton"), {timeout: 30000});
    await tapButton(page, "ShareButton");
    await page.waitForFunction(() => window.shared.length > 0, {timeout: 5000});
    const share = await page.evaluate(() => window.shared[0]);
    const everything = JSON.stringify(share);
    if (/\/data\/|\/tmp\/|cache\//.test(everything)) throw new Error(`a path in the share: ${everything}`);
    if (share.url !== server.url) throw new Error(`the share links ${share.url}, not the page`);
    if (!/\d/.test(share.text)) throw new Error(`the share says "${share.text}"`);
    if (share.files.length !== 1 || share.files[0][1] !== "image/png" || !(share.files[0][2] > 1000))
      throw new Error(`the share's files: ${JSON.stringify(share.files)}`);
    await page.closeContext();
  },

  // Without IndexedDB at all the game starts, says once that nothing will be saved, and plays.
  async noIndexedDB(browser, server) {
    const page = await freshPage(browser);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "indexedDB", {value: undefined, configurable: true});
    });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await saysItWillNotSave(page);
    await playsOn(page);
    await page.closeContext();
  },

  // Storage that fills up: the refused write is said once, the game plays on, and what was
  // saved before is still there after a reload. The browser aborts a transaction that does not
  // fit, without an error event; here every write transaction aborts so from the moment the
  // storage is "full". (A quota set through the DevTools protocol cannot be used: Chromium takes
  // it only before the origin first uses its storage, and then counts only what a write adds,
  // so the page's writes, which replace its files with ones of about the same size, still fit
  // in an origin filled to its last 64 bytes.)
  async storageFull(browser, server) {
    const page = await freshPage(browser);
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const request = put.apply(this, args);
        if (window.storageIsFull) this.transaction.abort();
        return request;
      };
    });
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await earnTheAdsDiamonds(page, 200);
    const saved = await inspect(page, "pref get money\npref get firstplay");
    await page.evaluate(() => { window.storageIsFull = true; });
    await startRun(page);  // the run's first writes
    await page.waitForFunction(() => window.tarnwick.writeErrors > 0, {timeout: 20000});
    const notice = await page.$eval("#notice", (n) => [getComputedStyle(n).display, n.textContent]);
    if (notice[0] === "none" || notice[1] !== "Progress can't be saved: storage is full")
      throw new Error(`the notice reads "${notice[1]}" (${notice[0]})`);
    const frames = await page.evaluate(() => window.tarnwick.framesDrawn);
    await sleep(500);
    if (await page.evaluate(() => window.tarnwick.framesDrawn) <= frames)
      throw new Error("the game stopped drawing");
    await page.reload();
    await waitForFrames(page, 3);
    const reloaded = await inspect(page, "pref get money\npref get firstplay");
    if (reloaded !== saved) throw new Error(`after the reload ${reloaded}, saved before ${saved}`);
    await page.closeContext();
  },

  // After a run the save in the browser's storage is the size of the store, not of what was
  // played: the store's log is empty there (it is emptied after every commit) and the files
  // are small. (bench/web/long_play.mjs plays 30 runs.)
  async aRunKeepsTheSaveSmall(browser, server) {
    const page = await freshPage(browser);
    await page.goto(server.url);
    await waitForFrames(page, 3);
    await playARun(page, "PlayButton");
    await page.waitForFunction(() => window.tarnwick.allSaved(), {timeout: 10000, polling: 100});
    const files = await page.evaluate(storedFiles);
    const listed = JSON.stringify(files);
    if (!files["/data/prefs.db"]) throw new Error("no store in IndexedDB: " + listed);
    if (files["/data/prefs.db-wal"]) throw new Error("the store's log is not empty: " + listed);
    const bytes = Object.values(files).reduce((sum, n) => sum + n, 0);
    if (bytes > 200000) throw new Error(`after a run ${bytes} bytes are stored: ${listed}`);
    await page.closeContext();
  },

  // Two tabs of the game: the second says so and changes nothing; it takes the game over only
  // when asked, after the first has saved and stopped; what both earned adds up.
  async twoTabs(browser, server) {
    const context = await browser.createBrowserContext();
    try {
      const first = await phonePage(context);
      await first.goto(server.url);
      await waitForFrames(first, 3);
      await earnTheAdsDiamonds(first, 200);

      const second = await phonePage(context);
      await second.goto(server.url);
      await second.waitForFunction(() => window.tarnwick && window.tarnwick.storage === "elsewhere",
                                   {timeout: 20000});
      const screen = await second.$eval("#other-tab", (n) => [getComputedStyle(n).display,
                                                              n.textContent]);
      if (screen[0] === "none" || !/Tarnwick is open in another tab/.test(screen[1]))
        throw new Error(`the second tab shows ${screen}`);
      if (await second.evaluate(() => window.tarnwick.framesDrawn) !== 0)
        throw new Error("the second tab started a game");

      await second.click("#other-tab button");
      await waitForFrames(second, 3);
      await first.waitForFunction(() => window.tarnwick.storage === "elsewhere", {timeout: 10000});
      const stoppedAt = await first.evaluate(() => window.tarnwick.framesDrawn);
      if (await inspect(second, "pref get money") !== "pref money = 200")
        throw new Error("the second tab took over " + await inspect(second, "pref get money"));
      await earnTheAdsDiamonds(second, 300);
      if (await first.evaluate(() => window.tarnwick.framesDrawn) !== stoppedAt)
        throw new Error("the first tab plays on after handing over");

      await second.reload();
      await waitForFrames(second, 3);
      if (await inspect(second, "pref get money") !== "pref money = 300")
        throw new Error("after a reload the second tab has " + await inspect(second, "pref get money"));
      await first.bringToFront();  // a tab behind another gets no frames
      await first.reload();
      await first.waitForFunction(() => window.tarnwick && window.tarnwick.storage === "elsewhere",
                                  {timeout: 20000});
      await first.click("#other-tab button");
      await waitForFrames(first, 3);
      if (await inspect(first, "pref get money") !== "pref money = 300")
        throw new Error("the first tab, back, has " + await inspect(first, "pref get money"));
    } finally {
      await context.close();
    }
  },

  // A run the desktop build recorded is proven by the browser build, at the score the desktop
  // build proves it at; a copy with one byte bent is refused.
  async nativeRunProvenInTheBrowser(browser, server) {
    const native = process.env.TW_NATIVE;
    if (!native || !fs.existsSync(native))
      throw new Error("TW_NATIVE must name the desktop build's tarnwick, to record a run");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-native-run-"));
    try {
      execFileSync(native, ["autoplay", "--runs", "1", "--seed", "2", "--player", "new",
                            "--max-frames", "3000", "--record", dir, "--data-dir",
                            path.join(dir, "data")], {stdio: "ignore"});
      const file = path.join(dir, "run-1.twr");
      const proven = execFileSync(native, ["prove", file], {encoding: "utf8"});
      const score = /: proven, score (-?\d+),/.exec(proven);
      if (!score) throw new Error(`the desktop build does not prove its own run: ${proven}`);
      const bytes = fs.readFileSync(file);
      const bent = Buffer.from(bytes);
      bent[bent.length >> 1] ^= 0x5a;

      const page = await freshPage(browser);
      await page.goto(server.url + "?scripts");
      await page.waitForFunction(() => window.tarnwick && window.tarnwick.ready, {timeout: 60000});
      const prove = (b64) => page.evaluate((text) => {
        const data = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        return window.tarnwick.proveRecording(data);
      }, b64);
      const inBrowser = await prove(bytes.toString("base64"));
      if (inBrowser.status !== 0 || !inBrowser.output.includes(`: proven, score ${score[1]},`))
        throw new Error(`the browser build gives ${JSON.stringify(inBrowser)} for a run the ` +
                        `desktop build proves at ${score[1]}`);
      const bentInBrowser = await prove(bent.toString("base64"));
      if (bentInBrowser.status === 0 || !bentInBrowser.output.includes(": refused ("))
        throw new Error(`a bent recording is not refused: ${JSON.stringify(bentInBrowser)}`);
      if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
      await page.closeContext();
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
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

// tarnwick-server on a free loopback port over a fresh SQLite store; resolves to {url, stop}.
// `options` are more of its options (--trust-scores lists scores that come without a run).
async function startGamesServer(options = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwick-games-"));
  const binary = process.env.TW_SERVER || path.join(repo, "build/release/server/tarnwick-server");
  const {spawn} = await import("node:child_process");
  const logFile = path.join(folder, "server.log");
  const child = spawn(binary, ["--port", "0", "--port-file", path.join(folder, "port"),
                               "--data", path.join(folder, "data"), ...options],
                      {stdio: ["ignore", "ignore", fs.openSync(logFile, "w")]});
  const portFile = path.join(folder, "port");
  for (let i = 0; i < 300 && !(fs.existsSync(portFile) && fs.readFileSync(portFile, "utf8").trim()); i++)
    await sleep(20);
  const port = fs.readFileSync(portFile, "utf8").trim();
  return {url: `http://127.0.0.1:${port}`,
          log() { return fs.readFileSync(logFile, "utf8"); },
          stop() { child.kill("SIGKILL"); fs.rmSync(folder, {recursive: true, force: true}); }};
}

// A player in a browser of its own (its own storage, so its own device secret) plays a run by
// touch to its results, turning the continue offer down. Resolves to the page, still open, the
// player's id as the server gave it, and the run's score.
async function playARunByTouch(browser, siteUrl, steerTo) {
  const page = await freshPage(browser);
  let playerId = "";
  page.on("response", async (r) => {
    if (new URL(r.url()).pathname === "/v1/sign-in" && r.status() === 200)
      playerId = (await r.json()).player_id;
  });
  await page.goto(siteUrl);
  await waitForFrames(page, 3);
  if (!(await page.evaluate(() => window.tarnwick.gamesServer)))
    throw new Error("the page did not find the games server");
  await startRun(page);
  await dragAcrossLowerThird(page, 0.5, steerTo);
  const shown = (what) => page.waitForFunction(
      (line) => window.tarnwick.inspect(`get ${line}`)[0] === `${line} = shown`,
      {timeout: 120000, polling: 100}, what);
  await shown("Respawn.continueads");
  await sleep(500);  // the offer's buttons come in
  await tapButton(page, "NoThanks");
  await shown("collide.panel");
  const best = /highscore = (\d+)$/m.exec(await inspect(page, "pref get highscore"));
  if (!best || !playerId) throw new Error(`the run left no score (${best}) or no player (${playerId})`);
  return {page, playerId, score: Number(best[1])};
}

// The page served with the games server on its own origin: two players each play a run in
// their own browser; then each opens the RANKS screen anew and sees both, ranked.
checks.onlineLeaderboard = async function (browser) {
  const games = await startGamesServer(["--trust-scores"]);
  const local = await serveSite(path.resolve(site), {host: "127.0.0.1", port: 0,
                                                     gamesServer: games.url});
  const board = `${games.url}/v1/leaderboards/CgkIq5Kx2_gTEAIQAA`;
  const players = [];
  try {
    for (const steerTo of [0.3, 0.7]) {
      const player = await playARunByTouch(browser, local.url, steerTo);
      players.push(player);
      // The game sends its best score as the run ends; the server ranks it.
      let around = {};
      for (let i = 0; i < 300 && !(around.rank && !around.checking); i++) {
        await sleep(100);
        around = await (await fetch(`${board}/around/${player.playerId}?span=0`)).json();
      }
      if (around.entries?.[0]?.score !== player.score)
        throw new Error(`the server ranks ${JSON.stringify(around)}, not the run's ${player.score}`);
    }
    // What each screen must show, worked out here from the two runs: the higher score first
    // (equal ones share a rank, in the order of their player ids), each player's own row marked.
    const names = new Map((await (await fetch(board)).json()).entries.map((e) => [e.player_id, e.name]));
    const ordered = [...players].sort((a, b) => b.score - a.score ||
                                               (a.playerId < b.playerId ? 1 : -1));
    const rank = (p) => 1 + players.filter((q) => q.score > p.score).length;
    for (const [n, me] of players.entries()) {
      await tapButton(me.page, "HomeButton");
      await me.page.waitForFunction(() => window.tarnwick.buttonRect("LeaderboardButton"),
                                    {timeout: 30000});
      const want = [...ordered.map((p) => `   ${rank(p)}.  ${names.get(p.playerId)}   ${p.score}` +
                                          (p === me ? "  (you)" : "")),
                    `Your rank: ${rank(me)} of 2`];
      const lines = want.map((_, i) => `get GamesScreen.rows[${i + 1}]`).join("\n");
      const expected = want.map((row, i) => `GamesScreen.rows[${i + 1}] = "${row}"`).join("\n");
      // A tap as the menu comes in may be lost: tapped again until the screen is up.
      let rows = "";
      for (let attempt = 0; attempt < 50 && rows !== expected; attempt++) {
        if (attempt % 10 === 0 && /^error/m.test(rows || "error")) {
          await tapButton(me.page, "LeaderboardButton");
        }
        await sleep(200);
        rows = await inspect(me.page, lines);
      }
      if (rows !== expected)
        throw new Error(`player ${n + 1} is shown\n${rows}\nnot\n${expected}`);
      const keep = process.env.TW_KEEP_SCREENSHOTS;
      if (keep) await me.page.screenshot({path: path.join(keep, `leaderboard-player-${n + 1}.png`)});
      if (me.page.errors.length) throw new Error("the page reported: " + me.page.errors.join("; "));
    }
  } finally {
    for (const p of players) await p.page.closeContext();
    await local.close();
    games.stop();
  }
};

// A player in the browser, on a page served with a proving games server: plays a first run
// by touch, crashes, continues (`how`: "diamonds" or "ad"), and crashes again. Each best score
// goes to the server with its run's recording; the server replays the run and only then ranks
// it. TW_KEEP_RECORDINGS=DIR also writes the recordings sent there (browser-HOW-SCORE.twr).
async function playAProvenRun(browser, games, siteUrl, how) {
  const gamesUrl = games.url;
  const page = await freshPage(browser);
  const reports = [];
  let playerId = "";
  page.on("request", (r) => {
    if (r.method() === "POST" && new URL(r.url()).pathname === "/v1/scores")
      reports.push(JSON.parse(r.postData()));
  });
  page.on("response", async (r) => {
    if (new URL(r.url()).pathname === "/v1/sign-in" && r.status() === 200)
      playerId = (await r.json()).player_id;
  });
  await page.goto(siteUrl);
  await waitForFrames(page, 3);
  if (how === "diamonds") await earnTheAdsDiamonds(page, 200);
  else await sleep(3000);  // the stand-in network loads its ad after a delay
  await startRun(page);
  // To the left edge of the road, where the opening tiles put an obstacle.
  await dragAcrossLowerThird(page, 0.6, 0.3);
  const shown = (what) => page.waitForFunction(
      (line) => window.tarnwick.inspect(`get ${line}`)[0] === `${line} = shown`,
      {timeout: 120000, polling: 100}, what);
  await shown("Respawn.continueads");
  await sleep(500);  // the offer's buttons come in
  await tapButton(page, how === "diamonds" ? "Continue200" : "ContinueAd");
  if (how === "ad") {
    await page.waitForFunction(
        () => window.tarnwick.inspect("get Respawn.continueads")[0] === "Respawn.continueads = hidden",
        {timeout: 60000, polling: 250});
    const {width} = page.viewport();
    await page.touchscreen.tap(width - 40, 40);  // the ad's close button
  }
  await dragAcrossLowerThird(page, 0.6, 0.3);
  await shown("collide.panel");
  // The best scores the game sent (the first crash's, then the run's end), each proved, and
  // the best of them ranked. The last report may still be on its way.
  const best = await page.evaluate(() => Number(
      /= (\d+)/.exec(window.tarnwick.inspect("pref get highscore")[0])?.[1] ?? -1));
  for (let i = 0; i < 100 && !(playerId && reports.some((r) => r.score === best)); i++)
    await sleep(100);
  if (!reports.some((r) => r.score === best)) throw new Error(`the ${how} run's best ${best} was not sent`);
  if (!reports.every((r) => typeof r.recording === "string" && r.recording.length > 100))
    throw new Error(`the ${how} run sent a score without its recording`);
  let around = {}, mine;
  for (let i = 0; i < 300 && !(mine?.score === best && around.checking === null); i++) {
    await sleep(100);
    around = await (await fetch(`${gamesUrl}/v1/leaderboards/CgkIq5Kx2_gTEAIQAA/around/${playerId}`)).json();
    mine = (around.entries || []).find((e) => e.player_id === playerId);
  }
  if (mine?.score !== best || around.checking !== null)
    throw new Error(`the ${how} run's best ${best} is not ranked: ${JSON.stringify(around)}; ` +
                    `the server logged: ${games.log().trim().split("\n").slice(1).join(" | ")}`);
  const keep = process.env.TW_KEEP_RECORDINGS;
  if (keep)
    for (const r of reports)
      fs.writeFileSync(path.join(keep, `browser-${how}-${r.score}.twr`),
                       Buffer.from(r.recording, "base64"));
  if (page.errors.length) throw new Error("the page reported: " + page.errors.join("; "));
  await page.closeContext();
  return best;
}

checks.provenRuns = async function (browser) {
  const games = await startGamesServer();
  const local = await serveSite(path.resolve(site), {host: "127.0.0.1", port: 0,
                                                     gamesServer: games.url});
  try {
    for (const how of ["diamonds", "ad"]) await playAProvenRun(browser, games, local.url, how);
    const top = await (await fetch(`${games.url}/v1/leaderboards/CgkIq5Kx2_gTEAIQAA`)).json();
    if (top.players !== 2) throw new Error(`the leaderboard holds ${JSON.stringify(top)}`);
  } finally {
    await local.close();
    games.stop();
  }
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
