// main() of the browser build. The page (platform/web/page.js) starts it with no argument to
// play in the canvas, or with "--scripts-only" to offer nothing but the scenario-script
// function, tw_run_script, which takes a script's text and returns what it printed.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/script_parser.h"
#include "app/script_runner.h"
#include "app/session.h"
#include "common/game_names.h"
#include "platform/engine/widgets.h"
#include "platform/web/browser.h"
#include "replay/recording.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "run/player_movement.h"

// platform/web/sdl_helpers.js: calling it links in what SDL's JavaScript needs.
extern "C" void tw_keep_sdl_helpers();

namespace {

using Clock = std::chrono::steady_clock;

// Where the page keeps the data folder in the browser's storage (IndexedDB).
constexpr char kDataDir[] = "/data";
// The tile layouts and the font are packed into the page at these paths.
constexpr char kContentDir[] = "/content";

struct Play {
  std::unique_ptr<tw::app::OpenSession> session;
  Clock::time_point last;
  int framesDrawn = 0;
};
// The browser calls a frame at a time and returns to the page in between, so the game lives
// here rather than on main()'s stack.
Play* play = nullptr;
int lastScriptStatus = 0;
std::string lastScriptErrors;

// The longest gap between two frames the browser gives a tab in view. A longer one means the tab
// was put away (the browser gives a hidden tab no frames): the app was in the background, and
// the first frame back is a normal one, not a catch-up.
constexpr float kLongestShownGap = 0.25f;
constexpr float kNormalFrame = 1.0f / 60;

// The game cannot go on: it says why on standard error, and the page says so in place of the
// game. What was saved stays as it is.
void CannotStart(const std::string& why) {
  std::cerr << why;
  tw::web::CannotStart(why);
}

// The content's passability proof waits until the first frame is on the screen: it is a part of
// the start the player would otherwise wait through. It runs before the next frame takes any
// input, so no run begins before it; content it refuses stops the game as a refusal at the
// start does, and the session is closed as on a normal exit.
bool ContentProven() {
  auto refusal = play->session->ProveContent();
  if (!refusal) return true;
  emscripten_cancel_main_loop();
  if (auto unsaved = play->session->Close()) std::cerr << "error: " << *unsaved << '\n';
  delete play;
  play = nullptr;
  CannotStart(*refusal);
  return false;
}

void PlayFrame() {
  if (play->framesDrawn == 1 && !ContentProven()) return;
  tw::app::Session& s = play->session->session();
  s.window->Poll(s.engine);  // a page cannot be closed from inside; the tab just goes away
  auto now = Clock::now();
  float dt = std::chrono::duration<float>(now - play->last).count();
  play->last = now;
  // Whole microseconds, as on the desktop: a recorded frame's length then takes two bytes.
  s.window->Frame(s.engine, tw::replay::RoundToMicroseconds(
                                dt > kLongestShownGap ? kNormalFrame : std::min(dt, 0.1f)));
  ++play->framesDrawn;
  tw::web::AfterFrame();
}

int StartPlay() {
  tw::app::Options options;
  options.dataDir = kDataDir;
  auto session = tw::app::OpenSession::OpenProvingContentLater(options, tw::app::SessionKind::Play);
  if (!session) {
    CannotStart("");  // the reason is on standard error
    return 2;
  }
  session->session().engine.LoadSceneNow(tw::names::kMainMenuScene);
  play = new Play{std::move(session), Clock::now()};
  // The browser paces the frames (its display's refresh); main() returns and the game goes on.
  emscripten_set_main_loop(PlayFrame, 0, false);
  return 0;
}

std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::istringstream in(text ? text : "");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Runs the command line `words` as the desktop build's main() would, and returns what it printed
// on standard output (strdup'ed for the page); its status and standard error are kept for
// tw_script_status() and tw_script_errors().
static char* RunCommandLineCaptured(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::ostringstream printed, errors;
  auto* coutBuffer = std::cout.rdbuf(printed.rdbuf());
  auto* cerrBuffer = std::cerr.rdbuf(errors.rdbuf());
  lastScriptStatus = tw::app::RunCommandLine(static_cast<int>(words.size()), argv.data());
  std::cout.flush();
  std::cout.rdbuf(coutBuffer);
  std::cerr.rdbuf(cerrBuffer);
  lastScriptErrors = errors.str();
  return strdup(printed.str().c_str());
}

// Runs a scenario script as `tarnwick script FILE OPTIONS...` does; `options` holds one
// command-line word per line (e.g. "--data-dir", "/scratch/a", "--seed", "7"). Returns what the
// run printed on standard output, which the caller frees; tw_script_status() is its exit status
// and tw_script_errors() what it printed on standard error.
extern "C" EMSCRIPTEN_KEEPALIVE char* tw_run_script(const char* script, const char* options) {
  if (play) {
    // The log and the store belong to the game that is playing; a second session would take
    // them over. The page offers scripts when opened with ?scripts.
    lastScriptErrors =
        "error: scripts run on the page opened with ?scripts, not while the game plays\n";
    lastScriptStatus = 2;
    return strdup("");
  }
  static int runs = 0;
  std::string file = "/tmp/script-" + std::to_string(++runs) + ".tw";
  std::ofstream(file, std::ios::binary) << script;

  std::vector<std::string> words = {"tarnwick", "script", file};
  for (auto& w : SplitLines(options)) words.push_back(w);
  char* printed = RunCommandLineCaptured(words);
  std::remove(file.c_str());
  return printed;
}

// Proves a recording as `tarnwick prove FILE` does, on the page opened with ?scripts: a run
// recorded by the desktop build is proven by the browser build. Returns what it printed, which
// the caller frees; tw_script_status() is 0 when the run reaches the score it claims.
extern "C" EMSCRIPTEN_KEEPALIVE char* tw_prove_recording(const uint8_t* bytes, int size) {
  if (play || size < 0) {
    lastScriptErrors = "error: recordings are proven on the page opened with ?scripts\n";
    lastScriptStatus = 2;
    return strdup("");
  }
  const std::string file = "/tmp/recording.twr";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
  char* printed = RunCommandLineCaptured({"tarnwick", "prove", file});
  std::remove(file.c_str());
  return printed;
}

// Reads the game that is playing as a script would: `get TYPE.FIELD`, `pref get KEY` and `ball`
// lines, nothing that changes it. Returns the lines printed (an `error` line for anything
// else), which the caller frees. For tests and QA, who watch a game played by touch.
extern "C" EMSCRIPTEN_KEEPALIVE char* tw_inspect(const char* script) {
  std::ostringstream printed;
  tw::script::ScriptOutput out(printed);
  std::optional<tw::script::ParseError> parseError;
  auto commands = tw::script::ParseScript(script ? script : "", &parseError);
  if (parseError) {
    out.Line("error " + std::to_string(parseError->line) + ": " + parseError->message);
  } else if (!play) {
    out.Line("error: no game is playing");
  } else {
    for (const auto& c : commands) {
      bool reads = c.name == "get" || (c.name == "ball" && c.args.empty()) ||
                   (c.name == "pref" && !c.args.empty() && c.args[0] == "get");
      if (!reads) {
        out.Line("error " + std::to_string(c.line) + ": only get, pref get and ball read the game");
        return strdup(printed.str().c_str());
      }
    }
    tw::script::Runner runner(play->session->session().engine, out, {});
    runner.Run(commands);
  }
  return strdup(printed.str().c_str());
}

// Where the button of the active object `name` is drawn and pressed, in CSS pixels from the
// canvas' top left corner: "X Y W H", or "" when there is none. Tests find what a finger would
// press this way.
extern "C" EMSCRIPTEN_KEEPALIVE char* tw_button_rect(const char* name) {
  std::string where;
  if (play && name) {
    tw::GameObject* object = play->session->session().engine.Find(name);
    if (auto* button = object ? object->GetComponent<tw::Button>() : nullptr) {
      tw::Rect r = play->session->session().window->OnScreen(*button);
      where = std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
              std::to_string(r.h);
    }
  }
  return strdup(where.c_str());
}

// What the player meets on the screen now, one line each: "control" or "label", then where it
// is drawn and pressed and the height of its letters, in CSS pixels from the canvas' top left,
// then its panel and object ("control 12 30 48 44 14.7 SettingsPanel/RateButton"). For the
// checks that every control is thumb-sized and every letter readable.
extern "C" EMSCRIPTEN_KEEPALIVE char* tw_widgets_met() {
  std::ostringstream lines;
  if (play) {
    tw::app::Session& s = play->session->session();
    for (const tw::app::SeenWidget& seen : s.window->WhatThePlayerMeets(s.engine))
      lines << (seen.control ? "control " : "label ") << seen.onScreen.x << ' ' << seen.onScreen.y
            << ' ' << seen.onScreen.w << ' ' << seen.onScreen.h << ' ' << seen.letters << ' '
            << seen.path << '\n';
  }
  return strdup(lines.str().c_str());
}

// ---- what the page tells the game that plays ----

namespace {

// The run of the "Game" scene, if one is loaded: the continue offer sits on the scene's manager,
// the ball carries its movement and its contacts.
struct Run {
  tw::Respawn* offer = nullptr;
  tw::PlayerMovement* movement = nullptr;
  tw::collide* contacts = nullptr;
};

std::optional<Run> RunOfTheScene(tw::Engine& engine) {
  auto* offer = engine.FindObjectOfType<tw::Respawn>();
  if (!offer || !offer->player) return std::nullopt;
  return Run{offer, offer->player->GetComponent<tw::PlayerMovement>(),
             offer->player->GetComponent<tw::collide>()};
}

bool Shown(const tw::GameObject* object) { return object && object->activeSelf(); }

// A run is on from its start until its results are up: played, paused, crashed or offered a
// continue.
bool RunIsOn(tw::Engine& engine) {
  auto run = RunOfTheScene(engine);
  return run && !(run->contacts && Shown(run->contacts->panel));
}

// The run's II button while the run is played: not paused already (a second press would
// resume), the ball not crashed (the crash stops its movement until a continue, and the continue
// offer or the results follow the crash pause: a pause pressed then would sit under them), and
// neither the offer nor the results up.
tw::Button* PauseButtonOfARunInPlay(tw::Engine& engine) {
  tw::GameObject* object = engine.Find(tw::names::kPauseButtonObject);
  auto* button = object ? object->GetComponent<tw::Button>() : nullptr;
  auto* controller = engine.FindObjectOfType<tw::mechanics>();
  if (!button || !button->enabled || !button->interactable || !controller) return nullptr;
  if (Shown(controller->panelopt) || !RunIsOn(engine)) return nullptr;
  auto run = RunOfTheScene(engine);
  if (Shown(run->offer->continueads)) return nullptr;
  if (!run->offer->player->activeSelf() || !run->movement || !run->movement->enabled)
    return nullptr;
  return button;
}

}  // namespace

// The page was put away, or the back gesture was made: while the run is played, the II button
// is pressed for the player, who finds the pause panel waiting on return. Anywhere else nothing
// changes: a crashed ball, the continue offer, the results or a panel already up wait as they
// are. Returns 1 when it was pressed.
extern "C" EMSCRIPTEN_KEEPALIVE int tw_pause_run() {
  if (!play) return 0;
  tw::Button* pause = PauseButtonOfARunInPlay(play->session->session().engine);
  if (!pause) return 0;
  pause->Press();
  return 1;
}

// The drawing context was lost: no frames until it is back (the game's time stands still, as
// when the page is away).
extern "C" EMSCRIPTEN_KEEPALIVE void tw_graphics_lost() {
  if (play) emscripten_pause_main_loop();
}

// The drawing context is back, empty: everything is uploaded again and the game goes on.
// Returns 0, having said why on the console, when that failed.
extern "C" EMSCRIPTEN_KEEPALIVE int tw_graphics_restored() {
  if (!play) return 0;
  std::string error;
  if (!play->session->session().window->RestoreGraphics(&error)) {
    std::cerr << "error: cannot draw again after the drawing context was lost: " << error << "\n";
    return 0;
  }
  play->last = Clock::now();
  emscripten_resume_main_loop();
  return 1;
}

// The screen's edges that a notch, rounded corners or a home bar cover, in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_set_safe_area(float top, float right, float bottom,
                                                      float left) {
  if (play) play->session->session().window->SetSafeArea(top, right, bottom, left);
}

extern "C" EMSCRIPTEN_KEEPALIVE int tw_script_status() { return lastScriptStatus; }
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_script_errors() { return lastScriptErrors.c_str(); }

int main(int argc, char** argv) {
  tw_keep_sdl_helpers();
  setenv("TARNWICK_CONTENT_DIR", kContentDir, 0);
  bool scriptsOnly = argc > 1 && std::strcmp(argv[1], "--scripts-only") == 0;
  if (scriptsOnly) return 0;
  return StartPlay();
}
