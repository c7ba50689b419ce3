#pragma once
// The ad network on the desktop: an ad loads after a short delay and shows as a full-screen
// countdown with a close control. Watching the countdown to its end earns the reward; closing
// earlier earns nothing. It can be told to fail every load or every show.
#include <memory>

#include "platform/ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"
#include "platform/sdk/stand_in_ad.h"

namespace tw::sdk {

struct LocalAdSettings {
  double loadDelaySeconds = 1.0;
  double countdownSeconds = 5.0;
  bool failLoads = false;
  bool failShows = false;
};

class LocalAdNetwork : public AdNetwork {
 public:
  // With a lifecycle, a shown ad sends the app to the background, and its countdown then runs
  // in the real time the front end hands the lifecycle's background tasks.
  LocalAdNetwork(Engine& engine, LocalAdSettings settings, AppLifecycle* lifecycle = nullptr);
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override;
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                      AdLoadCallback onLoaded) override;

  LocalAdSettings& settings() { return settings_; }

 private:
  void Present(std::shared_ptr<StandInAd> ad);

  Engine& engine_;
  LocalAdSettings settings_;
  AppLifecycle* lifecycle_;
  int loads_ = 0;
};

// The full-screen ad: a dark page, the countdown, a "learn more" control that counts a click,
// and the close control. It holds the ad until it is closed or its scene goes away.
class AdScreen : public ComponentBase<AdScreen> {
 public:
  std::shared_ptr<StandInAd> ad;
  double secondsLeft = 5;
  // A page that does not count down on its own waits to be told the ad paid (a script's ad).
  bool countsDown = true;
  Text* countdown = nullptr;

  void Update() override;
  // Counts the countdown down by `seconds`; at its end the ad pays.
  void Advance(double seconds);
  void CloseScreen();
};

// Puts the full-screen page of `ad` on screen with `seconds` on its countdown.
AdScreen& ShowAdScreen(Engine& engine, std::shared_ptr<StandInAd> ad, double seconds);

}  // namespace tw::sdk
