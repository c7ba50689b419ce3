/*
 * Keeps a rewarded ad in stock and turns an earned reward into a grant. Start asks the network for
 * an ad, the load callback stores it, and showing it at once requests a replacement. The grant is
 * chosen when the reward arrives, not when the button is pressed, so it depends on the scene and
 * panels of that moment. Load and reward callbacks come back through a weak handle, and so do
 * nothing once the manager is gone.
 */
#include "services/ad_manager.h"

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"

namespace tw {

TW_REFLECT(ad_manager) {
  TW_FIELD(conti);
  TW_FIELD(doubleD);
  TW_OP(ShowAdForCoins);
  TW_OP(ShowRewardAd);
  TW_OP(HandleUserEarnedReward);
}

namespace {

const std::string kContinueObjectName = "Continue?";

bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// Runs `call` on the manager if it still lives.
template <class F>
auto Guarded(const std::shared_ptr<ad_manager*>& self, F call) {
  // A strong copy here would keep the box alive after the manager, and the pointer inside it would
  // dangle; lock() fails once self_ has gone.
  return [weak = std::weak_ptr<ad_manager*>(self), call](auto&&... args) {
    if (auto alive = weak.lock()) call(**alive, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

const std::shared_ptr<ad_manager*>& ad_manager::Self() {
  if (!self_) self_ = std::make_shared<ad_manager*>(this);
  return self_;
}

void ad_manager::Start() {
  if (AdNetwork* network = services().ads) network->Initialize([](const AdInitStatus&) {});
  ShowAdForCoins();
}

// Shows nothing: it drops the stored ad and requests another. Without a network no ad is stored,
// and ShowRewardAd then returns early.
void ad_manager::ShowAdForCoins() {
  if (_rewardedAd) {
    _rewardedAd->Destroy();
    _rewardedAd.reset();
  }
  log::Info("Loading the rewarded ad.");
  AdNetwork* network = services().ads;
  if (!network) return;
  network->LoadRewardedAd(
      adUnitId, AdRequest{},
      Guarded(Self(), [](ad_manager& m, std::shared_ptr<RewardedAd> ad,
                         std::optional<AdError> error) { m.OnAdLoaded(std::move(ad), error); }));
}

void ad_manager::OnAdLoaded(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
  // Nothing is stored and no retry is made here; another request comes only from a further
  // ShowAdForCoins call.
  if (!ad || error) {
    log::Error("Rewarded ad failed to load an ad with error : " + (error ? error->message : ""));
    return;
  }
  log::Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
  _rewardedAd = ad;
  RegisterEventHandlers(*ad);
}

// The handlers only write the log, so they hold nothing of the scene.
void ad_manager::RegisterEventHandlers(RewardedAd& ad) {
  ad.OnAdPaid = [](const AdValue& paid) {
    log::Info("Rewarded ad paid " + std::to_string(paid.value) + " " + paid.currencyCode + ".");
  };
  ad.OnAdImpressionRecorded = [] { log::Info("Rewarded ad recorded an impression."); };
  ad.OnAdClicked = [] { log::Info("Rewarded ad was clicked."); };
  ad.OnAdFullScreenContentOpened = [] { log::Info("Rewarded ad full screen content opened."); };
  ad.OnAdFullScreenContentClosed = [] { log::Info("Rewarded ad full screen content closed."); };
  ad.OnAdFullScreenContentFailed = [](const AdError& error) {
    log::Error("Rewarded ad failed to open full screen content with error : " + error.message);
  };
}

void ad_manager::ShowRewardAd() {
  if (!_rewardedAd || !_rewardedAd->CanShowAd()) return;
  _rewardedAd->Show(
      Guarded(Self(), [](ad_manager& m, const AdReward& reward) { m.OnUserEarnedReward(reward); }));
  // The shown ad keeps playing on the network's side; the next one starts loading now, so a
  // second press finds nothing to show until it has loaded.
  ShowAdForCoins();
}

void ad_manager::OnUserEarnedReward(const AdReward& reward) {
  log::Info("Rewarded ad rewarded the user. Type: " + reward.type +
            ", amount: " + FormatValue(reward.amount) + ".");
  HandleUserEarnedReward();
}

// Which reward applies, in this order: the main menu's 100, the continue, the doubling, 100.
void ad_manager::HandleUserEarnedReward() {
  if (engine().sceneName() == names::kMainMenuScene)
    GrantHundred();
  else if (ContinueOffered())
    GrantContinue();
  else if (DoublingOffered())
    GrantDoubling();
  else
    GrantHundred();
}

bool ad_manager::ContinueOffered() const {
  auto* revive = engine().FindObjectOfType<Respawn>();
  return revive && Shown(revive->continueads);
}

bool ad_manager::DoublingOffered() const { return Shown(doubleD); }

void ad_manager::GrantContinue() {
  // Relies on ContinueOffered having just found a Respawn; a new caller must check for one first.
  auto* revive = engine().FindObjectOfType<Respawn>();
  revive->cont();
  revive->RespawnAds();
  if (GameObject* title = engine().Find(kContinueObjectName)) {
    conti = title;
    conti->SetActive(false);
  }
}

void ad_manager::GrantDoubling() {
  auto* controller = engine().FindObjectOfType<mechanics>();
  // With 200 stored and 30 earned the new balance is 230; without a controller the balance is
  // written back unchanged.
  int earned = controller ? controller->EarnedMoney : 0;
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), earned));
  // Hiding the panel makes DoublingOffered false, so a later reward does not pay the doubling
  // again.
  doubleD->SetActive(false);
  if (controller) controller->ToggleDoubleItBtnOff();
}

void ad_manager::GrantHundred() {
  // A scene without a mechanics object grants nothing.
  if (auto* controller = engine().FindObjectOfType<mechanics>()) controller->Add100();
}

}  // namespace tw
