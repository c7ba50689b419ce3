#include "tests/server/proving/recorded_runs.h"

#include <stdexcept>

#include "app/autoplay_bot.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "replay/prover.h"
#include "replay/recorded_services.h"
#include "scenes/scenes.h"

namespace tw::server::testing {

namespace {

// An ad network whose ads never load: these runs watch none.
class NoAds : public AdNetwork {
 public:
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override { onDone({true}); }
  void LoadRewardedAd(const std::string&, const AdRequest&, AdLoadCallback) override {}
};

// Signed in; keeps the last score reported with its recording.
class KeptScores : public GamesService, public ProvableScores {
 public:
  void InitializeInstance(const GamesClientConfig&) override {}
  void SetDebugLogEnabled(bool) override {}
  void Activate() override {}
  bool IsAuthenticated() const override { return true; }
  void Authenticate(GamesResultCallback done) override { done(true); }
  void ReportScore(long long, const std::string&, GamesResultCallback done) override { done(true); }
  void ReportProvenScore(long long score, const std::string&, std::vector<uint8_t> recording,
                         GamesResultCallback done) override {
    last = {score, std::move(recording)};
    done(true);
  }
  void ReportProgress(const std::string&, double, GamesResultCallback done) override { done(true); }
  void ShowLeaderboardUI() override {}
  void ShowAchievementsUI() override {}
  RecordedScore last;
};

}  // namespace

RecordedScore PlayRecordedRun(unsigned seed, int rollFrames) {
  const content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore store;
  store.SetInt(keys::kFirstPlay, 1);
  Services services;
  NoAds ads;
  KeptScores games;
  Engine engine(store, services);
  auto recorder = std::make_shared<replay::Recorder>(engine, replay::HashOfContent(tiles),
                                                     PlatformKind::Other, nullptr);
  replay::RecordedAdNetwork recordedAds(ads, recorder);
  replay::RecordedGamesService recordedGames(games, recorder);
  services.ads = &recordedAds;
  services.games = &recordedGames;
  scenes::RegisterScenes(engine, tiles);
  engine.Seed(seed);
  engine.LoadSceneNow(names::kMainMenuScene);
  for (int i = 0; i < 3; ++i) engine.Frame(Engine::kFixedStep);
  engine.LoadScene(names::kGameScene);
  engine.Frame(Engine::kFixedStep);
  app::AutoplayBot bot(engine);
  bot.StartRun();
  bool ended = false;
  for (int frame = 0; frame < 20'000 && !ended; ++frame) {
    if (frame == rollFrames) bot.GiveUp("test");
    ended = bot.Act();
    engine.Frame(Engine::kFixedStep);
  }
  recorder->FinishSession();
  if (!ended || games.last.recording.empty())
    throw std::runtime_error("the recorded run did not end with a reported score");
  return games.last;
}

}  // namespace tw::server::testing
