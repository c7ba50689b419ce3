#pragma once
// A rewarded ad of the stand-in networks: what its screen reports (opened, clicked, reward,
// closed, failed) reaches the handlers the game attached, on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/sdk/app_lifecycle.h"

namespace tw::sdk {

class StandInAd : public RewardedAd, public std::enable_shared_from_this<StandInAd> {
 public:
  // Puts the ad on screen; the screen keeps the ad alive until it is closed.
  using Presenter = std::function<void(std::shared_ptr<StandInAd>)>;

  // While the ad is on screen it holds `lifecycle` (when given) in the background.
  StandInAd(std::string responseInfo, Presenter present, AppLifecycle* lifecycle = nullptr);

  bool CanShowAd() const override { return !destroyed_ && !shown_; }
  void Show(std::function<void(const AdReward&)> onUserEarnedReward) override;
  void Destroy() override { destroyed_ = true; }
  std::string ResponseInfo() const override { return responseInfo_; }

  // What the ad's screen reports.
  void Opened();
  void Clicked();
  void EarnReward(const AdReward& reward);  // pays once; later calls do nothing
  void Close();
  void FailToShow(const std::string& message);

  bool rewarded() const { return rewarded_; }
  bool onScreen() const { return onScreen_; }

  // The stand-in's fixed revenue report for one impression.
  static constexpr long long kPaidValue = 12500;
  static constexpr char kPaidCurrency[] = "USD";

 private:
  std::string responseInfo_;
  Presenter present_;
  AppLifecycle* lifecycle_;
  std::function<void(const AdReward&)> onReward_;
  bool destroyed_ = false, shown_ = false, onScreen_ = false, rewarded_ = false;
};

}  // namespace tw::sdk
