/*
 * Takes one rewarded ad through a single showing. Show hands the ad to the presenter, and the ad's
 * screen reports back through Opened, Clicked, EarnReward and Close, or FailToShow. onScreen_ ties
 * these together: Opened sets it, a reward counts only while it holds, and Close or FailToShow
 * clears it.
 */
#include "platform/sdk/stand_in_ad.h"

namespace tw::sdk {

StandInAd::StandInAd(std::string responseInfo, Presenter present, AppLifecycle* lifecycle)
    : responseInfo_(std::move(responseInfo)), present_(std::move(present)), lifecycle_(lifecycle) {}

void StandInAd::Show(std::function<void(const AdReward&)> onUserEarnedReward) {
  if (!CanShowAd()) {
    FailToShow(destroyed_ ? "the ad was released" : "the ad was shown already");
    return;
  }
  // Set before the presenter runs, so a Show called from inside it is already refused.
  shown_ = true;
  onReward_ = std::move(onUserEarnedReward);
  // The ad must be owned by a shared_ptr, or shared_from_this throws.
  present_(shared_from_this());
}

// The app goes to the background before the game hears of the ad, and comes back before it
// hears of the close, as a phone's system orders it.
void StandInAd::Opened() {
  onScreen_ = true;
  if (lifecycle_) lifecycle_->EnterBackground(AppLifecycle::Cause::FullScreenAd);
  if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
  if (OnAdImpressionRecorded) OnAdImpressionRecorded();
  if (OnAdPaid) OnAdPaid({kPaidValue, kPaidCurrency});
}

void StandInAd::Clicked() {
  if (OnAdClicked) OnAdClicked();
}

void StandInAd::EarnReward(const AdReward& reward) {
  if (rewarded_ || !onScreen_) return;
  rewarded_ = true;
  if (onReward_) onReward_(reward);
}

void StandInAd::Close() {
  if (!onScreen_) return;
  onScreen_ = false;
  if (lifecycle_) lifecycle_->ReturnToForeground(AppLifecycle::Cause::FullScreenAd);
  if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
}

void StandInAd::FailToShow(const std::string& message) {
  // A failure before Opened never sent the app to the background, so there is nothing to bring
  // back.
  if (onScreen_ && lifecycle_) lifecycle_->ReturnToForeground(AppLifecycle::Cause::FullScreenAd);
  onScreen_ = false;
  if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed({message});
}

}  // namespace tw::sdk
