#pragma once
// Rewarded ads: keeps one ad loaded, shows it when a button asks, and grants the reward that
// fits the scene and the open panel (a continue, the doubled diamonds, or 100 diamonds).
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/engine.h"

namespace tw {

// The ad unit this game's rewarded ads come from; the ad network issues it.
inline const std::string kRewardedAdUnitId = "tarnwick-rewarded-1";

class ad_manager : public ComponentBase<ad_manager> {
 public:
  std::shared_ptr<RewardedAd> _rewardedAd;  // the loaded ad, or none
  GameObject* conti = nullptr;              // the "Continue?" object the continue outcome hid last
  GameObject* doubleD = nullptr;            // the doubling offer's panel
  std::string adUnitId = kRewardedAdUnitId;

  void Start() override;
  void ShowAdForCoins();
  void RegisterEventHandlers(RewardedAd& ad);
  void ShowRewardAd();
  void HandleUserEarnedReward();

 private:
  void OnAdLoaded(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error);
  void OnUserEarnedReward(const AdReward& reward);
  bool ContinueOffered() const;
  bool DoublingOffered() const;
  void GrantContinue();
  void GrantDoubling();
  void GrantHundred();

  const std::shared_ptr<ad_manager*>& Self();
  // The network's callbacks reach this manager only while it lives (a scene load ends it).
  std::shared_ptr<ad_manager*> self_;
};

}  // namespace tw
