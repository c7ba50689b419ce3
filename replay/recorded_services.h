#pragma once
// The ad network and the games service as the game sees them while its runs are recorded: every
// call goes through to the real service, every reply comes back through the recorder (which
// writes it down and hands it over between frames), and a reported score takes its run's
// recording along to a service that can prove it.
#include <memory>

#include "platform/ads.h"
#include "platform/games_service.h"
#include "replay/recorder.h"

namespace tw::replay {

// Something that wraps a service of the session; script commands look through it.
class ServiceWrapper {
 public:
  virtual ~ServiceWrapper() = default;
  virtual void* wrapped() const = 0;
};

class RecordedAdNetwork : public AdNetwork, public ServiceWrapper {
 public:
  RecordedAdNetwork(AdNetwork& inner, std::shared_ptr<Recorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override;
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                      AdLoadCallback onLoaded) override;
  void* wrapped() const override { return &inner_; }

 private:
  AdNetwork& inner_;
  std::shared_ptr<Recorder> recorder_;
};

class RecordedGamesService : public GamesService, public ServiceWrapper {
 public:
  RecordedGamesService(GamesService& inner, std::shared_ptr<Recorder> recorder);
  GamesClientConfig DefaultConfig() const override { return inner_.DefaultConfig(); }
  void InitializeInstance(const GamesClientConfig& config) override {
    inner_.InitializeInstance(config);
  }
  void SetDebugLogEnabled(bool enabled) override { inner_.SetDebugLogEnabled(enabled); }
  void Activate() override { inner_.Activate(); }
  bool IsAuthenticated() const override { return recorder_->signedIn(); }
  void Authenticate(GamesResultCallback onDone) override;
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override;
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override;
  void ShowLeaderboardUI() override { inner_.ShowLeaderboardUI(); }
  void ShowAchievementsUI() override { inner_.ShowAchievementsUI(); }
  void* wrapped() const override { return &inner_; }

 private:
  GamesResultCallback Replied(GamesResultCallback onDone);

  GamesService& inner_;
  std::shared_ptr<Recorder> recorder_;
};

// The service behind any wrappers.
template <class T>
T* Unwrapped(T* service) {
  while (auto* wrapper = dynamic_cast<ServiceWrapper*>(service))
    service = static_cast<T*>(wrapper->wrapped());
  return service;
}

}  // namespace tw::replay
