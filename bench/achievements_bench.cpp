// The achievements' share of a frame while the results panel is shown (evaluation, list and
// statistics refresh), and one report to the local games service, which writes its database
// on the main thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "achievements/achievements.h"
#include "common/pref_keys.h"
#include "platform/engine/memory_prefs.h"
#include "platform/sdk/local_games_service.h"
#include "run/mechanics.h"

namespace {

namespace fs = std::filesystem;
using namespace tw;

// Times the tracker's Update alone: building the scene, its first frame and filling the store all
// happen before the timed loop.
void BM_TrackerFrameWithResultsShown(benchmark::State& state) {
  MemoryPrefStore prefs;
  Services services;
  Engine engine(prefs, services);
  engine.RegisterScene("Results", [](Engine& e) {
    GameObject& manager = e.CreateObject("GameManager");
    manager.AddComponent<mechanics>();
    auto& tracker = manager.AddComponent<Achievements>();
    tracker.GameOver = &e.CreateObject("ResultsPanel");
    tracker.AchCnt = &e.CreateObject("Count").AddComponent<Text>();
    // One check, gem and button per achievement keeps the three lists the same length as the
    // table, index for index.
    for (size_t i = 0; i < kAchievementCount; ++i) {
      tracker.Check.push_back(&e.CreateObject("Check"));
      tracker.Gems.push_back(&e.CreateObject("Gem"));
      tracker.Collect.push_back(&e.CreateObject("Collect").AddComponent<Button>());
    }
    for (int i = 0; i < 4; ++i)
      tracker.stat.push_back(&e.CreateObject("Stat").AddComponent<Text>());
  });
  engine.LoadSceneNow("Results");
  engine.Frame(0.01f);
  // Half of them unlocked or collected, as for a player some weeks in.
  for (size_t i = 0; i < kAchievementCount; i += 2)
    prefs.SetInt(AchievementTable()[i].key, i % 4 == 0 ? 2 : 1);
  // The store now holds 2 for entries 0, 4, 8 and 1 for entries 2, 6, 10, with odd entries unset.
  // The pointer stays good through the loop because no scene is loaded there.
  auto* tracker = engine.FindObjectOfType<Achievements>();
  for (auto _ : state) tracker->Update();
}
BENCHMARK(BM_TrackerFrameWithResultsShown);

void BM_LocalLeaderboardReport(benchmark::State& state) {
  std::string folder = (fs::temp_directory_path() / "tw-bench-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so `folder` holds the real path afterwards.
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  {
    // The inner block destroys the service, then the engine and the stores it refers to, before
    // the folder with the database is removed.
    MemoryPrefStore prefs;
    Services services;
    Engine engine(prefs, services);
    engine.RegisterScene("Empty", [](Engine&) {});
    engine.LoadSceneNow("Empty");
    sdk::LocalGamesSettings settings;
    settings.databaseFile = fs::path(folder) / "games_service.db";
    settings.leaderboards = {{"board", "HIGH SCORE"}};
    // Sign-in is finished by hand below, after Authenticate, so that reports can start without
    // running any frames.
    settings.completeSignInByItself = false;
    sdk::LocalGamesService games(engine, settings);
    games.InitializeInstance({});
    games.Activate();
    games.Authenticate(nullptr);
    games.CompleteSignIn(true);
    long long score = 0;
    // The score rises by one with each report (1, 2, 3), so every report is a new best within this
    // call, never a repeat or a lower score.
    for (auto _ : state) games.ReportScore(++score, "board", nullptr);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LocalLeaderboardReport)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
