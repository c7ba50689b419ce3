// `tarnwick autoplay`: the bot plays runs of the real scenes, headless or in the window, and
// prints one line per run and a summary. With a seed the lines are the same on every machine and
// every time; only the last line, the simulation's speed, depends on the machine.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/autoplay_bot.h"
#include "app/game_app.h"
#include "app/session.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/engine/engine.h"
#include "platform/printable_text.h"
#include "platform/sdk/online_games_service.h"
#include "replay/recorded_services.h"
#include "scenes/scenes.h"

namespace tw::app {

namespace {

namespace fs = std::filesystem;

// Without --data-dir the bot plays on a store of its own, so that it never spends a player's
// diamonds and a seed always starts from the same state.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-autoplay-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDataDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void Print(const std::string& line) {
  // A line may name a layout of the player's content file.
  std::fputs(PrintableText(line).c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);  // a watcher (or a test that kills the game) sees every line at once
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Describe(int number, const RunReport& r) {
  return "run " + std::to_string(number) + ": score " + std::to_string(r.score) + ", diamonds " +
         std::to_string(r.diamonds) + ", distance " + Fixed(r.distance, 1) + ", frames " +
         std::to_string(r.frames) + ", continues " + std::to_string(r.continues) +
         ", first crash " +
         (r.firstCrashSeconds < 0 ? std::string("none")
                                  : "at " + Fixed(r.firstCrashSeconds, 2) + " s") +
         ", ended by " + r.endedBy;
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Button* FindButtonInScene(Engine& engine, const std::string& label) {
  for (const auto& o : engine.objects())
    if (auto* b = o->GetComponent<Button>(); b && b->label == label && o->activeInHierarchy())
      return b;
  return nullptr;
}

AutoplayBot MakeBot(Session& session, const AutoplayOptions& options) {
  if (!options.newPlayer) return AutoplayBot(session.engine);
  return AutoplayBot(session.engine, options.newPlayerSettings, options.wobbleSeed);
}

// Plays `runs` runs; every frame goes through `frame`, which returns false once the window is
// closed.
class Autoplay {
 public:
  Autoplay(Session& session, const AutoplayOptions& options)
      : session_(session), options_(options), bot_(MakeBot(session, options)) {}

  int Play() {
    Engine& engine = session_.engine;
    engine.LoadSceneNow(names::kMainMenuScene);
    WaitForTheGamesServer();  // the sign-in sent as the menu loaded
    bot_.StartRun();
    if (!Shop()) return 0;
    // From the main menu into the first run, as a player does.
    if (Button* play = FindButtonInScene(engine, names::kPlayLabel))
      play->Press();
    else
      engine.LoadScene(names::kGameScene);
    if (!Frame()) return 0;
    if (engine.sceneName() != names::kGameScene) engine.LoadSceneNow(names::kGameScene);

    const auto begin = std::chrono::steady_clock::now();
    for (int run = 1; run <= options_.runs; ++run) {
      bot_.StartRun();
      if (!PlayOneRun()) break;
      reports_.push_back(bot_.Report());
      Print(Describe(run, reports_.back()));
      if (!Shop()) break;
      if (run == options_.runs) break;
      bot_.PlayAgain();
      if (!Frame()) break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    WaitForTheGamesServer();  // the last runs' reports
    PrintSummary(seconds);
    return 0;
  }

 private:
  // Against a games server the bot's runs reach it as a player's do, though a run takes it a
  // fraction of a second: its sign-in is answered before the first run, and its reports before
  // it stops. A player not signed in reports nothing, and the process ending drops what is
  // still on its way.
  void WaitForTheGamesServer() {
    auto* online =
        dynamic_cast<sdk::OnlineGamesService*>(replay::Unwrapped(session_.engine.services().games));
    if (online && !online->WaitForReplies(std::chrono::seconds(10)))
      Print("games server: no answer within 10 s; the bot's scores may not have reached it");
  }

  bool Frame() {
    Engine& engine = session_.engine;
    ++frames_;
    if (!session_.window) {
      engine.Frame(Engine::kFixedStep);
      return true;
    }
    session_.window->Frame(engine, Engine::kFixedStep);
    if (!session_.window->Poll(engine)) return false;
    session_.window->Pace(engine);
    return true;
  }

  // Frames until the results panel shows. After the frame limit the bot lets the run end.
  bool PlayOneRun() {
    for (long long frame = 0;; ++frame) {
      if (options_.maxFramesPerRun > 0 && frame >= options_.maxFramesPerRun)
        bot_.GiveUp("frame limit");
      if (bot_.Act()) return true;
      if (!Frame()) return false;
    }
  }

  // One purchase per frame, as one press of a button each.
  bool Shop() {
    while (auto bought = bot_.BuyOne()) {
      Print("bought " + *bought + ", balance " +
            std::to_string(session_.engine.prefs().GetInt(keys::kMoney)));
      if (!Frame()) return false;
    }
    return true;
  }

  void PrintSummary(double seconds) {
    if (reports_.empty()) {
      Print("summary: no run finished");
      return;
    }
    std::vector<int> scores;
    std::vector<float> distances;
    std::vector<double> firstCrashes;  // a run that never crashed counts as its whole length
    for (const RunReport& r : reports_) {
      scores.push_back(r.score);
      distances.push_back(r.distance);
      firstCrashes.push_back(r.firstCrashSeconds >= 0
                                 ? r.firstCrashSeconds
                                 : static_cast<double>(r.frames) * Engine::kFixedStep);
    }
    Print("summary: " + std::to_string(reports_.size()) + " runs, median score " +
          Fixed(Median(scores), 1) + ", best score " +
          std::to_string(*std::max_element(scores.begin(), scores.end())) + ", median distance " +
          Fixed(Median(distances), 1) + ", best distance " +
          Fixed(*std::max_element(distances.begin(), distances.end()), 1) +
          ", median first crash " + Fixed(Median(firstCrashes), 2) + " s");
    Print("simulation: " + std::to_string(frames_) + " frames in " + Fixed(seconds, 2) + " s, " +
          Fixed(seconds > 0 ? static_cast<double>(frames_) / seconds : 0, 0) + " frames/s");
  }

  Session& session_;
  AutoplayOptions options_;
  AutoplayBot bot_;
  std::vector<RunReport> reports_;
  long long frames_ = 0;
};

}  // namespace

int RunAutoplay(const Options& options, const AutoplayOptions& autoplay) {
  Options sessionOptions = options;
  std::optional<ScratchDataDir> scratch;
  if (!sessionOptions.dataDir) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::fprintf(stderr, "error: cannot make a temporary data folder for the bot\n");
      return 2;
    }
    sessionOptions.dataDir = scratch->path().string();
  }
  return WithSession(sessionOptions, SessionKind::Autoplay, [&](Session& s) {
    // Printed once the store is open and the game is set up.
    Print("autoplay: " + std::to_string(autoplay.runs) + " runs, " +
          (autoplay.newPlayer ? "a new player" : "the expert bot") + ", seed " +
          (options.seed ? std::to_string(*options.seed) : std::string("none")));
    AutoplayOptions played = autoplay;
    played.wobbleSeed = options.seed.value_or(0);
    return Autoplay(s, played).Play();
  });
}

}  // namespace tw::app
