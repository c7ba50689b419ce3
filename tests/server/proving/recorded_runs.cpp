/*
 * Steps the game's engine through bot-played runs, with a recorder between the engine and its ad
 * and games services. Construction builds the engine, then the recorder on it, then the recording
 * wrappers, whose addresses go into services_ before the scenes are registered and the menu
 * loaded. PlayRun advances through Frames, which answers waiting ad loads before each step.
 * PlayRecordedRun returns the last score its games service kept.
 */
#include "tests/server/proving/recorded_runs.h"

#include <stdexcept>

#include "app/autoplay_bot.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/widgets.h"
#include "platform/sdk/stand_in_ad.h"
#include "replay/prover.h"
#include "replay/recorded_services.h"
#include "run/continue_offer.h"
#include "scenes/scenes.h"
#include "tests/achievements/games_test_support.h"

namespace tw::server::testing {

namespace {

Button* ButtonNamed(Engine& engine, const std::string& name) {
  GameObject* o = engine.FindAny(name);
  return o ? o->GetComponent<Button>() : nullptr;
}

const content::TileSet& ShippedTiles() {
  static const content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  return tiles;
}

}  // namespace

void PlayedAds::CompleteLoads() {
  // The list is taken out before any callback runs: one that asks for another ad appends to
  // loading_, which waits for the next call instead of growing the vector under the loop.
  auto loading = std::move(loading_);
  loading_.clear();
  for (AdLoadCallback& done : loading)
    done(std::make_shared<sdk::StandInAd>("test ad",
                                          [this](std::shared_ptr<sdk::StandInAd> ad) {
                                            shown_ = ad;
                                            ad->Opened();
                                          }),
         std::nullopt);
}

bool PlayedAds::WatchShownAd() {
  // Null both when no ad is on and for another kind of ad. This is a bare pointer, so shown_ is
  // let go only after Close.
  auto* ad = dynamic_cast<sdk::StandInAd*>(shown_.get());
  if (!ad) return false;
  ad->EarnReward({"Reward", 1});
  ad->Close();
  shown_.reset();
  return true;
}

RecordedGameSession::RecordedGameSession(GamesFor games, Services base,
                                         std::function<void(Engine&)> eachFrame, unsigned seed)
    : services_(base), eachFrame_(std::move(eachFrame)) {
  store.SetInt(keys::kFirstPlay, 1);
  engine_ = std::make_unique<Engine>(store, services_);
  recorder_ = std::make_shared<replay::Recorder>(*engine_, replay::HashOfContent(ShippedTiles()),
                                                 PlatformKind::Other, nullptr);
  recordedAds_ = std::make_unique<replay::RecordedAdNetwork>(ads_, recorder_);
  recordedGames_ = std::make_unique<replay::RecordedGamesService>(games(*engine_), recorder_);
  services_.ads = recordedAds_.get();
  services_.games = recordedGames_.get();
  scenes::RegisterScenes(*engine_, ShippedTiles());
  engine_->Seed(seed);
  engine_->LoadSceneNow(names::kMainMenuScene);
  Frames(3);
}

RecordedGameSession::~RecordedGameSession() {
  recorder_->FinishSession();
  // Members die in reverse order of declaration, which would take the recording wrappers before
  // the engine; the explicit reset lets the engine go while they still exist.
  engine_.reset();
}

void RecordedGameSession::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    ads_.CompleteLoads();
    engine_->Frame(Engine::kFixedStep);
    if (eachFrame_) eachFrame_(*engine_);
  }
}

bool RecordedGameSession::PlayRun(Continue how, int rollFrames) {
  engine_->LoadScene(names::kGameScene);
  Frames(1);
  app::AutoplayBot bot(*engine_);
  bot.StartRun();
  auto* offer = engine_->FindObjectOfType<Respawn>();
  bool answered = false;
  for (int frame = 0; frame < 20'000; ++frame) {
    // Equality makes this a single call. The counter stands still during the three frames behind
    // an ad, so no value is jumped over; a rollFrames of 20000 or more is not reached.
    if (frame == rollFrames) bot.GiveUp("test");
    // Only the first offer is answered here; later ones, and all under Continue::No, are left to
    // bot.Act().
    if (offer && offer->continueads->activeInHierarchy() && !answered && how != Continue::No) {
      answered = true;
      Button* button =
          ButtonNamed(*engine_, how == Continue::ByTheAd ? "ContinueAd" : "Continue200");
      if (!button) return false;
      button->Press();
      if (how == Continue::ByTheAd) {
        Frames(3);  // the ad comes on; the frames go on behind it
        if (!ads_.WatchShownAd()) return false;
      }
    } else if (bot.Act()) {
      Frames(1);
      return answered || how == Continue::No;  // a continue asked for was given
    }
    Frames(1);
  }
  return false;
}

RecordedScore PlayRecordedRun(unsigned seed, int rollFrames) {
  // Declared before the session, which is handed a reference to it, so it outlives the session's
  // teardown.
  tw::testing::KeptProvenScores games;
  RecordedGameSession session([&games](Engine&) -> GamesService& { return games; }, {}, nullptr,
                              seed);
  if (!session.PlayRun(Continue::No, rollFrames) || games.proven.empty() ||
      games.proven.back().second.empty())
    throw std::runtime_error("the recorded run did not end with a reported score");
  return {games.proven.back().first, std::move(games.proven.back().second)};
}

}  // namespace tw::server::testing
