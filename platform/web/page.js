// The page around the game: its canvas, the data folder kept in the browser's storage
// (IndexedDB), the sound that browsers keep silent until the first touch, and the
// scenario-script function (tarnwick.runScript) for tests and QA.
//
// index.html plays the game; index.html?scripts offers only tarnwick.runScript.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const scriptsOnly = params.has("scripts");
  const DATA_DIR = "/data";
  const NOTICE_SECONDS = 8;

  // What the page tells tests and QA: when the first frame was drawn, whether saving works.
  const tarnwick = (window.tarnwick = {
    ready: false,        // the game (or, with ?scripts, the script function) can be used
    framesDrawn: 0,
    firstFrameMs: null,  // from navigation start to the first frame drawn
    storage: "pending",  // "kept" | "refused" | "pending"; "none" with ?scripts
    syncs: 0,            // times the data folder was written back
    error: null,
  });

  function showNotice(text) {
    const notice = document.getElementById("notice");
    notice.textContent = text;
    notice.style.display = "block";
    notice.style.opacity = "1";
    setTimeout(() => { notice.style.opacity = "0"; }, NOTICE_SECONDS * 1000);
    setTimeout(() => { notice.style.display = "none"; }, NOTICE_SECONDS * 1000 + 700);
  }

  // Said once: from then on the game plays on with its data in memory only.
  function storageRefused(reason) {
    if (tarnwick.storage === "refused") return;
    tarnwick.storage = "refused";
    console.error("storage refused: " + reason);
    showNotice("This browser does not let the game keep its data (private mode, or no space " +
               "left): you can play, but your progress will not be saved.");
  }

  // ---- the data folder in IndexedDB ----

  // A fingerprint of the data folder's files (names, sizes, times), so that the folder is
  // written back only after a frame that changed it.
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

  let syncedState = "";
  let syncing = false;
  let syncAgain = false;

  function writeBack() {
    if (tarnwick.storage !== "kept") return;
    const state = folderState(DATA_DIR);
    if (state === syncedState) return;
    if (syncing) { syncAgain = true; return; }  // one write at a time; the next takes it all
    syncing = true;
    syncedState = state;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) { storageRefused(err); return; }
      tarnwick.syncs++;
      if (syncAgain) { syncAgain = false; writeBack(); }
    });
  }

  function mountDataFolder() {
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    Module.addRunDependency("data folder");
    FS.syncfs(true, (err) => {
      if (err) storageRefused(err);
      else tarnwick.storage = "kept";
      syncedState = folderState(DATA_DIR);
      Module.removeRunDependency("data folder");
    });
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

  // Reads the game that is playing, as a script's get, pref get and ball lines do.
  tarnwick.inspect = function (text) {
    const out = Module.ccall("tw_inspect", "number", ["string"], [text]);
    const printed = Module.UTF8ToString(out);
    Module._free(out);
    return printed.split("\n").filter((line) => line !== "");
  };

  // Where the button of the active object `name` is on the page, in CSS pixels ({x, y, width,
  // height}), or null: the 1080 x 1920 canvas of the widgets fitted into the page's canvas.
  tarnwick.buttonRect = function (name) {
    const out = Module.ccall("tw_button_rect", "number", ["string"], [name]);
    const words = Module.UTF8ToString(out).split(" ").filter((w) => w).map(Number);
    Module._free(out);
    if (words.length !== 4) return null;
    const box = Module.canvas.getBoundingClientRect();
    const scale = Math.min(box.width / 1080, box.height / 1920);
    const left = box.left + (box.width - 1080 * scale) / 2;
    const top = box.top + (box.height - 1920 * scale) / 2;
    return {x: left + words[0] * scale, y: top + words[1] * scale,
            width: words[2] * scale, height: words[3] * scale};
  };

  // ---- the module ----

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: scriptsOnly ? ["--scripts-only"] : [],
    preRun: [scriptsOnly ? () => { tarnwick.storage = "none"; } : mountDataFolder],
    print: (text) => console.log(text),
    // The game logs to standard error, information lines included.
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      document.getElementById("loading").style.display = "none";
    },
    postRun: [() => { tarnwick.ready = true; }],
    tarnwickAfterFrame() {
      if (tarnwick.framesDrawn++ === 0) tarnwick.firstFrameMs = performance.now();
      writeBack();
    },
    onAbort(what) { tarnwick.error = String(what); },
  };
  window.addEventListener("error", (e) => { tarnwick.error = tarnwick.error || e.message; });
  // A tab put away may never come back: what the last frame committed is written now.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && Module.calledRun) writeBack();
  });
})();
