#pragma once
// The ad network: rewarded ads only. Every callback arrives on the game's main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tw {

struct AdError {
  std::string message;  // the error's text form
};

struct AdReward {
  std::string type;
  double amount = 0;
};

struct AdValue {
  long long value = 0;
  std::string currencyCode;
};

// An ad request: no targeting, no extras.
struct AdRequest {};

struct AdInitStatus {
  bool ready = false;
};

// A loaded rewarded ad. The game holds it through a shared handle; the network keeps its own
// while the ad is on screen, so an ad released right after Show still pays and reports events.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  // Puts the ad on screen; `onUserEarnedReward` runs once if the player watches it through.
  virtual void Show(std::function<void(const AdReward&)> onUserEarnedReward) = 0;
  // Frees the ad; it can no longer be shown. An ad already on screen plays on.
  virtual void Destroy() = 0;
  // The text form of the load's response information; empty when there is none.
  virtual std::string ResponseInfo() const = 0;

  // The ad's events; each may be left empty.
  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

using AdLoadCallback =
    std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual void Initialize(std::function<void(const AdInitStatus&)> onDone) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                              AdLoadCallback onLoaded) = 0;
};

}  // namespace tw
