#pragma once
// Runs of the game played by its bot and recorded as the game records them, for the proving
// tests: a session of the game with the recorder between it and its ad network and games
// service, whose runs crash, are continued as the test asks, and report their best scores
// with their recordings to the games service given.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/games_service.h"
#include "platform/services.h"

namespace tw::replay {
class Recorder;
class RecordedAdNetwork;
class RecordedGamesService;
}  // namespace tw::replay

namespace tw::server::testing {

enum class Continue { WithDiamonds, ByTheAd, No };

// An ad network that loads at once (at the next frame) and whose ad the test plays.
class PlayedAds : public AdNetwork {
 public:
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override { onDone({true}); }
  void LoadRewardedAd(const std::string&, const AdRequest&, AdLoadCallback onLoaded) override {
    loading_.push_back(std::move(onLoaded));
  }
  void CompleteLoads();
  // The ad shown last, watched to its end: it pays, then closes.
  bool WatchShownAd();

 private:
  std::vector<AdLoadCallback> loading_;
  std::shared_ptr<RewardedAd> shown_;
};

class RecordedGameSession {
 public:
  // `games` gives the session's games service, made for its engine; `base` gives the audio and
  // the device (a window's, or none); `eachFrame` runs after every frame (a window draws it).
  using GamesFor = std::function<GamesService&(Engine&)>;
  RecordedGameSession(GamesFor games, Services base = {},
                      std::function<void(Engine&)> eachFrame = nullptr, unsigned seed = 3);
  ~RecordedGameSession();

  void Frames(int count);
  // One run from the scene's load to its results: the bot steers, from frame `rollFrames` on
  // into the next obstacle; the first crash is continued as asked. False when it did not end,
  // or had no crash to continue.
  bool PlayRun(Continue how, int rollFrames);

  MemoryPrefStore store;
  Engine& engine() { return *engine_; }

 private:
  Services services_;
  PlayedAds ads_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<replay::Recorder> recorder_;
  std::unique_ptr<replay::RecordedAdNetwork> recordedAds_;
  std::unique_ptr<replay::RecordedGamesService> recordedGames_;
  std::function<void(Engine&)> eachFrame_;
};

struct RecordedScore {
  long long score = 0;
  std::vector<uint8_t> recording;
};

// A first run after a fresh install with the generator's `seed`, no continue; the bot steers
// into the next obstacle from frame `rollFrames` on, so the run is short. Answers the last
// score reported with its recording.
RecordedScore PlayRecordedRun(unsigned seed, int rollFrames);

}  // namespace tw::server::testing
