// The page around the game: its canvas, the loading bar, the data folder kept in the browser's
// storage (IndexedDB) with one tab playing at a time, the sound that browsers keep silent until
// the first touch, the service worker that keeps the site for offline play, and the
// scenario-script function (tarnwick.runScript) for tests and QA.
//
// index.html plays the game; index.html?scripts offers only tarnwick.runScript.
"use strict";

(function () {
  // The game's files, named by the build with their content's hash (platform/web/make_site.mjs).
  const site = document.currentScript.dataset;
  const params = new URLSearchParams(location.search);
  const scriptsOnly = params.has("scripts");
  const DATA_DIR = "/data";
  const NOTICE_SECONDS = 8;

  // What the page tells tests and QA: when the first frame was drawn, whether saving works.
  const tarnwick = (window.tarnwick = {
    ready: false,        // the game (or, with ?scripts, the script function) can be used
    framesDrawn: 0,
    firstFrameMs: null,  // from navigation start to the first frame drawn
    startup: {},         // when each step of the start was done, in ms from navigation start
    // "kept" | "refused" (no IndexedDB) | "elsewhere" (another tab plays) | "pending";
    // "none" with ?scripts
    storage: "pending",
    syncs: 0,            // times the data folder was written back
    writeErrors: 0,      // writes the browser refused (storage full)
    contextLost: 0,      // times the drawing context was lost, and given back and drawn again
    contextRestored: 0,
    error: null,
  });

  // The steps of the start, for the benchmark that says where a start's time goes; also in the
  // browser's performance timeline as "tarnwick: STEP".
  function startupStep(step) {
    tarnwick.startup[step] = Math.round(performance.now());
    if (performance.mark) performance.mark("tarnwick: " + step);
  }
  startupStep("page");

  function showNotice(text) {
    const notice = document.getElementById("notice");
    notice.textContent = text;
    notice.style.display = "block";
    notice.style.opacity = "1";
    setTimeout(() => { notice.style.opacity = "0"; }, NOTICE_SECONDS * 1000);
    setTimeout(() => { notice.style.display = "none"; }, NOTICE_SECONDS * 1000 + 700);
  }

  // ---- the data folder in IndexedDB, one tab at a time ----
  //
  // The folder (/data) lives in memory while the game plays; after a frame that changed a file
  // it is written back to IndexedDB, at most once a second, and at once when the page is put
  // away. Only the files that changed are written, and the store keeps its log empty in the
  // browser, so a write is the size of the store, not of the whole play. A write the browser
  // refuses (storage full) is said once and tried again later; what was written before stays.
  //
  // Two tabs of the game would each write their copy of the folder over the other's. The tab that
  // holds the lock (Web Locks, one per origin) plays; another one says so and changes nothing,
  // with a button that takes the game over: the playing tab writes its folder back and stops,
  // and then the other one loads it and plays.

  const WRITE_EVERY_MS = 1000;
  const RETRY_AFTER_MS = 10000;
  const LOCK = "tarnwick-game";
  const CHANNEL = "tarnwick-game";
  const TAKE_OVER = "tarnwick-take-over";  // sessionStorage: this tab asked to take over
  const NO_STORAGE = "This browser does not let the game keep its data (private mode, or no " +
                     "space left): you can play, but your progress will not be saved.";
  const STORAGE_FULL = "Progress can't be saved: storage is full";

  let syncedState = "";
  let writing = false;
  let writeTimer = null;
  let failed = false;     // the last write was refused; the notice is up
  let stopped = false;    // another tab took the game over: nothing more is written
  let releaseLock = null;

  // ---- what changed ----

  // A fingerprint of the folder's files (names, sizes, times): the folder is written back only
  // after a frame that changed it.
  function folderState(path) {
    let state = "";
    for (const name of FS.readdir(path)) {
      if (name === "." || name === "..") continue;
      const full = path + "/" + name;
      const stat = FS.stat(full);
      state += full + ":" + stat.size + ":" + stat.mtime.getTime() + ";";
      if (FS.isDir(stat.mode)) state += folderState(full);
    }
    return state;
  }

  // ---- writing back ----

  // IndexedDB aborts a transaction that runs out of space without an error event, so the file
  // system's write would never call back: every transaction opened while a write is under way
  // reports its abort to that write.
  let currentWrite = null;
  if (typeof IDBDatabase !== "undefined") {
    const openTransaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (...args) {
      const transaction = openTransaction.apply(this, args);
      const write = currentWrite;
      if (write) {
        transaction.addEventListener("abort", () =>
          write(transaction.error || new DOMException("the write was aborted", "AbortError")));
      }
      return transaction;
    };
  }

  function writeBack() {
    if (tarnwick.storage !== "kept" || stopped) return Promise.resolve();
    if (writeTimer) { clearTimeout(writeTimer); writeTimer = null; }
    if (writing) {  // one write at a time; the next one takes it all
      scheduleWrite(WRITE_EVERY_MS);
      return Promise.resolve();
    }
    const state = folderState(DATA_DIR);
    if (state === syncedState) return Promise.resolve();
    writing = true;
    return new Promise((resolve) => {
      let answered = false;
      const done = (err) => {
        if (answered) return;
        answered = true;
        currentWrite = null;
        writing = false;
        if (err) refused(err);
        else written(state);
        resolve();
      };
      currentWrite = done;
      try {
        FS.syncfs(false, done);
      } catch (e) {
        done(e);
      }
    });
  }

  function written(state) {
    syncedState = state;
    tarnwick.syncs++;
    if (failed) {
      failed = false;
      console.log("saving works again");
    }
  }

  // Said once for a stretch of refused writes; the folder in memory keeps everything, and the
  // next write takes it all.
  function refused(err) {
    tarnwick.writeErrors++;
    if (!failed) {
      failed = true;
      console.warn("cannot save: " + (err && err.name ? err.name + ": " + err.message : err));
      showNotice(STORAGE_FULL);
    }
    scheduleWrite(RETRY_AFTER_MS);
  }

  function scheduleWrite(delay) {
    if (writeTimer || stopped) return;
    writeTimer = setTimeout(() => { writeTimer = null; writeBack(); }, delay);
  }

  // After every frame: a change is written within a second, with the changes after it.
  function afterFrame() {
    if (tarnwick.storage !== "kept" || writeTimer || writing || stopped) return;
    if (folderState(DATA_DIR) !== syncedState)
      scheduleWrite(failed ? RETRY_AFTER_MS : WRITE_EVERY_MS);
  }

  // ---- opening ----

  function storageRefused(reason) {
    tarnwick.storage = "refused";
    console.warn("storage refused: " + reason);
    showNotice(NO_STORAGE);
  }

  function hasIndexedDB() {
    try {
      return !!window.indexedDB && typeof window.indexedDB.open === "function";
    } catch (e) {
      return false;
    }
  }

  // Mounts the folder and reads it from IndexedDB; the game starts once that is done. Without
  // IndexedDB the folder stays in memory and the game plays without saving.
  function mountDataFolder(done) {
    FS.mkdir(DATA_DIR);
    if (!hasIndexedDB()) {
      storageRefused("no IndexedDB");
      done();
      return;
    }
    if (navigator.storage && navigator.storage.persist)
      navigator.storage.persist().then((granted) => { tarnwick.persisted = granted; },
                                       () => { tarnwick.persisted = false; });
    try {
      FS.mount(IDBFS, {}, DATA_DIR);
      FS.syncfs(true, (err) => {
        if (err) storageRefused(err);
        else tarnwick.storage = "kept";
        syncedState = folderState(DATA_DIR);
        startupStep("saves read");
        done();
      });
    } catch (e) {
      storageRefused(e);
      done();
    }
  }

  // ---- one game per player ----

  let channel = null;

  function showOtherTab() {
    const screen = document.getElementById("other-tab");
    if (screen) screen.style.display = "flex";
    tarnwick.storage = "elsewhere";
  }

  function takeOver() {
    sessionStorage.setItem(TAKE_OVER, "1");
    location.reload();
  }

  // The playing tab, asked to hand the game over: writes its folder back, stops, lets go.
  async function handOver() {
    if (stopped) return;
    await writeBack();
    stopped = true;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    showOtherTab();
    if (releaseLock) releaseLock();
  }

  // Takes the lock and then calls `start`; while another tab holds it, shows so and waits for the
  // player to take the game over.
  function lockThenStart(start) {
    if (!navigator.locks || !window.BroadcastChannel) {
      start();  // an old browser: no guard, as before
      return;
    }
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = (event) => { if (event.data === "take over") handOver(); };
    const hold = () => new Promise((resolve) => { releaseLock = resolve; });
    const asked = sessionStorage.getItem(TAKE_OVER) === "1";
    sessionStorage.removeItem(TAKE_OVER);
    if (asked) {
      // Waits for the playing tab to write back and let go.
      navigator.locks.request(LOCK, () => { start(); return hold(); });
      channel.postMessage("take over");
      return;
    }
    navigator.locks.request(LOCK, {ifAvailable: true}, (lock) => {
      if (!lock) {
        showOtherTab();
        return undefined;
      }
      start();
      return hold();
    });
  }

  // Called as soon as the game's script has run (the module's preInit), while its WebAssembly is
  // still being compiled: the game starts once the lock is held and the folder read.
  function openStorage() {
    // For tests: every change is in IndexedDB.
    tarnwick.allSaved = () => tarnwick.storage === "kept" && !writing &&
                              folderState(DATA_DIR) === syncedState;
    document.querySelector("#other-tab button").addEventListener("click", takeOver);
    Module.addRunDependency("data folder");
    lockThenStart(() => mountDataFolder(() => Module.removeRunDependency("data folder")));
  }

  // ---- the games server: the page's own origin, when the page comes from it ----
  // scripts/web.sh passes the page's /v1/ requests on to tarnwick-server; any other host
  // answers the health check with something else, and the game keeps its local stand-in.

  // Asked as the page starts, so that its round trip overlaps the game's loading; the game waits
  // for the answer (the module's preInit).
  const gamesServerHealth = scriptsOnly ? null : fetch("/v1/health", {cache: "no-store"})
      .then((reply) => (reply.ok ? reply.json() : null))
      .catch(() => null);

  function findGamesServer() {
    Module.addRunDependency("games server");
    gamesServerHealth.then((health) => {
      if (health && health.status === "ok") {
        Module.ENV.TARNWICK_GAMES_SERVER = location.origin;
        tarnwick.gamesServer = location.origin;
      }
    }).finally(() => Module.removeRunDependency("games server"));
  }

  // ---- sound: browsers start it suspended until the player touches the page ----
  // Every touch tries, not only the first: a phone suspends it again after a call or when the
  // tab was put away.

  function unlockSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
  }
  for (const kind of ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"])
    document.addEventListener(kind, unlockSound, {capture: true, passive: true});

  // ---- loading ----

  // The WebAssembly is most of the download: a copy of the stream counts what came for the
  // loading bar, while the browser compiles it as it streams in (and keeps the compiled code
  // for the next start, which it does only for a response that is its own). A server that
  // sends it under another type gets it compiled after the download. It is asked for as the
  // page starts, while the game's script is still on its way.
  function compileGame() {
    const bar = document.getElementById("loading-bar");
    const text = document.getElementById("loading-text");
    const total = Number(site.wasmBytes) || 0;
    const shown = (bytes) => {
      bar.value = bytes;
      text.textContent = `Loading… ${(bytes / 1e6).toFixed(1)} of ${(total / 1e6).toFixed(1)} MB`;
    };
    async function count(response) {
      const reader = response.body.getReader();
      for (let loaded = 0;;) {
        const {done, value} = await reader.read();
        if (done) return;
        shown((loaded += value.length));
      }
    }
    return fetch(site.wasm, {credentials: "same-origin"}).then((response) => {
      if (!response.ok) throw new Error(`${site.wasm}: ${response.status} ${response.statusText}`);
      const fallback = response.clone();
      count(response.clone()).catch(() => {});
      return WebAssembly.compileStreaming(response).catch(() =>
          fallback.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
    });
  }
  const gameModule = compileGame();
  gameModule.catch(() => {});  // said when the game's script asks for it (instantiateWasm)

  function instantiateGame(imports, receive) {
    startupStep("game script");
    gameModule.then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
      startupStep("game compiled");
      receive(instance, module);
    })).catch((e) => {
      tarnwick.error = "cannot load the game: " + e;
      document.getElementById("loading-text").textContent =
          "The game could not be loaded. Check the connection and reload.";
    });
    return {};  // the exports come through `receive`
  }

  function gameDrawn() {
    document.getElementById("loading").style.display = "none";
    tellSafeArea();
    watchTheDrawingContext(Module.canvas);
    // After the game is up, so that caching the site never slows its first start.
    if ("serviceWorker" in navigator && !scriptsOnly) {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline play: " + e));
    }
  }

  // ---- scenario scripts ----

  // Runs a script as `tarnwick script FILE OPTIONS...` does: `options` are the command line's
  // words after FILE. Returns {status, lines, errors}.
  tarnwick.runScript = function (text, options = []) {
    const out = Module.ccall("tw_run_script", "number", ["string", "string"],
                             [text, options.join("\n")]);
    const printed = Module.UTF8ToString(out);
    Module._free(out);
    const lines = printed.split("\n");
    if (lines[lines.length - 1] === "") lines.pop();
    return {
      status: Module.ccall("tw_script_status", "number", [], []),
      lines,
      output: printed,
      errors: Module.UTF8ToString(Module.ccall("tw_script_errors", "number", [], [])),
    };
  };

  // Proves a recording (its bytes) as `tarnwick prove FILE` does. Returns {status, output, errors}.
  tarnwick.proveRecording = function (bytes) {
    const out = Module.ccall("tw_prove_recording", "number", ["array", "number"],
                             [bytes, bytes.length]);
    const printed = Module.UTF8ToString(out);
    Module._free(out);
    return {
      status: Module.ccall("tw_script_status", "number", [], []),
      output: printed,
      errors: Module.UTF8ToString(Module.ccall("tw_script_errors", "number", [], [])),
    };
  };

  // Reads the game that is playing, as a script's get, pref get and ball lines do.
  tarnwick.inspect = function (text) {
    const out = Module.ccall("tw_inspect", "number", ["string"], [text]);
    const printed = Module.UTF8ToString(out);
    Module._free(out);
    return printed.split("\n").filter((line) => line !== "");
  };

  // Where the button of the active object `name` is on the page, in CSS pixels ({x, y, width,
  // height}), or null: where the game draws it and takes presses on it.
  tarnwick.buttonRect = function (name) {
    const out = Module.ccall("tw_button_rect", "number", ["string"], [name]);
    const words = Module.UTF8ToString(out).split(" ").filter((w) => w).map(Number);
    Module._free(out);
    if (words.length !== 4) return null;
    const box = Module.canvas.getBoundingClientRect();
    return {x: box.left + words[0], y: box.top + words[1], width: words[2], height: words[3]};
  };

  // Every control the player can reach and every label they can read on the screen now, each
  // {control, x, y, width, height, letters, path} in CSS pixels of the page.
  tarnwick.widgetsMet = function () {
    const out = Module.ccall("tw_widgets_met", "number", [], []);
    const text = Module.UTF8ToString(out);
    Module._free(out);
    const box = Module.canvas.getBoundingClientRect();
    return text.split("\n").filter((line) => line).map((line) => {
      const [kind, x, y, width, height, letters, ...path] = line.split(" ");
      return {control: kind === "control", x: box.left + Number(x), y: box.top + Number(y),
              width: Number(width), height: Number(height), letters: Number(letters),
              path: path.join(" ")};
    });
  };

  // ---- a phone's screen: its notch and home bar, the page put away, the back gesture ----

  // The insets come from CSS (env(safe-area-inset-*)), read off an invisible element.
  function tellSafeArea() {
    if (!Module.calledRun || scriptsOnly) return;
    const style = getComputedStyle(document.getElementById("safe-area"));
    const px = (side) => parseFloat(style["padding" + side]) || 0;
    Module._tw_set_safe_area(px("Top"), px("Right"), px("Bottom"), px("Left"));
  }
  // A phone turned sideways shows the "turn your phone" screen over the game (index.html): a
  // run is paused for the player meanwhile, as when the page is put away.
  const sideways = matchMedia("(orientation: landscape) and (hover: none)");
  function screenChanged() {
    tellSafeArea();
    if (sideways.matches && Module.calledRun && !scriptsOnly) Module._tw_pause_run();
  }
  window.addEventListener("resize", screenChanged);
  window.addEventListener("orientationchange", screenChanged);

  // Put away during a run, the game is paused for the player, who finds the pause panel on
  // return; the sound stops while away. (The browser gives a hidden page no frames: the game's
  // time stands still meanwhile.)
  function pageHidden() {
    if (!Module.calledRun || scriptsOnly) return;
    Module._tw_pause_run();
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "running") context.suspend();
    writeBack();  // a tab put away may never come back
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") pageHidden();
    else unlockSound();
  });
  window.addEventListener("pagehide", () => { if (Module.calledRun) writeBack(); });

  // The back gesture never leaves the game: the page keeps one entry of its own in the history
  // for the gesture to take. During a run in play the gesture opens the pause panel; anywhere
  // else (the menus, a panel, the results, a run waiting on a crash or a panel) it changes
  // nothing. The entry is put back at once for the next gesture. It is first added on the
  // player's first touch: a browser's back button skips entries a page added without one, and
  // so does it after two gestures with no touch between (the way out of the game).
  let backKept = false;
  function keepBack() {
    if (backKept || scriptsOnly) return;
    history.pushState({tarnwick: "back"}, "");
    backKept = true;
  }
  for (const kind of ["touchstart", "pointerdown", "keydown"])
    document.addEventListener(kind, keepBack, {capture: true, passive: true});
  window.addEventListener("popstate", (event) => {
    // Forward onto the page's own entry again: it is still there.
    backKept = Boolean(event.state && event.state.tarnwick);
    if (backKept || scriptsOnly) return;
    if (Module.calledRun) Module._tw_pause_run();
    keepBack();
  });

  // ---- the drawing context: a phone may take it away (memory, a GPU reset) ----

  const RESTORE_WAIT_MS = 4000;
  let restoreTimer = null;
  function showReload(why) {
    console.error("the screen stopped drawing: " + why);
    writeBack();
    document.getElementById("reload").style.display = "flex";
  }
  document.querySelector("#reload button").addEventListener("click", () => location.reload());
  function watchTheDrawingContext(canvas) {
    canvas.addEventListener("webglcontextlost", (event) => {
      event.preventDefault();  // says that the page will take it back
      tarnwick.contextLost++;
      Module._tw_graphics_lost();
      restoreTimer = setTimeout(() => showReload("the drawing context did not come back"),
                                RESTORE_WAIT_MS);
    });
    canvas.addEventListener("webglcontextrestored", () => {
      clearTimeout(restoreTimer);
      if (Module._tw_graphics_restored()) tarnwick.contextRestored++;
      else showReload("drawing again failed");
    });
  }

  // ---- the module ----

  // The drawing context is made while the game's WebAssembly is still on its way, rather than by
  // the game on its way to the first frame. Its attributes are the ones the game asks for
  // (platform/desktop/window.cpp): a depth buffer, no alpha, no stencil, no multisampling.
  function drawingContext(canvas) {
    if (scriptsOnly) return undefined;
    return canvas.getContext("webgl2", {alpha: false, depth: true, stencil: false,
                                        antialias: false}) || undefined;
  }

  const canvas = document.getElementById("canvas");
  window.Module = {
    canvas,
    preinitializedWebGLContext: drawingContext(canvas),
    arguments: scriptsOnly ? ["--scripts-only"] : [],
    // Before the WebAssembly is ready: the saves and the games server are looked for meanwhile.
    preInit: scriptsOnly ? [() => { tarnwick.storage = "none"; }]
                         : [openStorage, findGamesServer],
    print: (text) => console.log(text),
    // The game logs to standard error, information lines included.
    printErr: (text) => console.warn(text),
    locateFile: (file) => (file === "tarnwick.wasm" ? site.wasm : file),
    instantiateWasm: instantiateGame,
    onRuntimeInitialized() {
      startupStep("main");
      if (scriptsOnly) document.getElementById("loading").style.display = "none";
    },
    postRun: [() => { tarnwick.ready = true; }],
    tarnwickAfterFrame() {
      if (tarnwick.framesDrawn++ === 0) {
        tarnwick.firstFrameMs = performance.now();
        startupStep("first frame");
        gameDrawn();
      }
      afterFrame();
    },
    // The game refused to start (its reasons are on the console): the loading screen says so.
    tarnwickCannotStart(why) {
      tarnwick.error = "the game could not start" + (why ? ": " + why.trim() : "");
      document.getElementById("loading").style.display = "flex";
      document.getElementById("loading-bar").style.display = "none";
      document.getElementById("loading-text").textContent =
          "The game could not start. Reload to try again.";
    },
    onAbort(what) { tarnwick.error = String(what); },
  };
  window.addEventListener("error", (e) => { tarnwick.error = tarnwick.error || e.message; });
  // The game's script comes next in index.html: the browser fetched it beside this one.
})();
