#pragma once
// The outside services of a replay: they answer the game as the recording says the real ones
// did, at the frames they did. A reply the game never asked for means the replay has left the
// recorded run; `trouble()` then says how.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/device.h"
#include "platform/games_service.h"
#include "replay/recording.h"

namespace tw::replay {

class ReplayedAd;

class ReplayAdNetwork : public AdNetwork {
 public:
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override;
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                      AdLoadCallback onLoaded) override;
  // Hands a recorded ad reply to the game; an error text when the game never asked for it.
  std::optional<std::string> Reply(const Event& e);
  void Shown(std::shared_ptr<ReplayedAd> ad) { onScreen_ = std::move(ad); }

 private:
  std::deque<std::function<void(const AdInitStatus&)>> initializing_;
  std::deque<AdLoadCallback> loading_;
  std::shared_ptr<ReplayedAd> onScreen_;  // the last ad shown; the network keeps it
};

class ReplayGamesService : public GamesService {
 public:
  void InitializeInstance(const GamesClientConfig&) override {}
  void SetDebugLogEnabled(bool) override {}
  void Activate() override {}
  bool IsAuthenticated() const override { return signedIn_; }
  void Authenticate(GamesResultCallback onDone) override { Ask(std::move(onDone)); }
  void ReportScore(long long score, const std::string&, GamesResultCallback onDone) override;
  void ReportProgress(const std::string&, double, GamesResultCallback onDone) override {
    Ask(std::move(onDone));
  }
  void ShowLeaderboardUI() override {}
  void ShowAchievementsUI() override {}

  // The run begins: its requests are counted from here, as the recorder counts them.
  void BeginRun(bool signedIn);
  std::optional<std::string> Reply(const Event& e);
  // The last score the game reported in the run.
  std::optional<long long> reportedScore() const { return reported_; }

 private:
  void Ask(GamesResultCallback onDone);

  bool signedIn_ = false;
  uint32_t nextRequest_ = 0;
  std::map<uint32_t, GamesResultCallback> asked_;
  std::optional<long long> reported_;
};

// The device of the recorded run: its platform; vibration and links go nowhere.
class ReplayDevice : public Device {
 public:
  explicit ReplayDevice(PlatformKind platform) : platform_(platform) {}
  void Vibrate() override {}
  void OpenURL(const std::string&) override {}
  PlatformKind platform() const override { return platform_; }

 private:
  PlatformKind platform_;
};

}  // namespace tw::replay
