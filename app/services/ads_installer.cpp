// Rewarded ads: the local ad network with its countdown screen when playing; in a script the
// ad network does what the script says (`ad loaded|failed|reward|closed`). A script played in
// the window shows the same countdown page while its ad is on screen, still until the script
// says the ad paid, so the ad's screen can be photographed.
#include "app/service_installers.h"
#include "platform/sdk/local_ads.h"
#include "platform/sdk/stand_in_ad.h"

namespace tw::app {
namespace {

class ScriptAdNetwork : public AdNetwork {
 public:
  // With `pageEngine`, a shown ad puts its page on that engine's screen.
  ScriptAdNetwork(sdk::AppLifecycle& lifecycle, Engine* pageEngine)
      : lifecycle_(lifecycle), pageEngine_(pageEngine) {}
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override {
    if (onDone) onDone({true});
  }
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest&,
                      AdLoadCallback onLoaded) override {
    pendingLoad_ = std::move(onLoaded);
    adUnitId_ = adUnitId;
  }

  std::optional<std::string> Command(const std::vector<std::string>& args) {
    const std::string& what = args.at(0);
    if (what == "loaded") return CompleteLoad(true);
    if (what == "failed") return CompleteLoad(false);
    if (what == "reward") return Reward();
    if (what == "closed") return Close();
    return "ad is loaded, failed, reward or closed, not \"" + what + "\"";
  }

 private:
  std::optional<std::string> CompleteLoad(bool success) {
    if (!pendingLoad_)
      return "ad " + std::string(success ? "loaded" : "failed") + ": no ad is loading";
    AdLoadCallback complete = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    if (!success) {
      complete(nullptr, AdError{"No fill"});
      return std::nullopt;
    }
    auto ad = std::make_shared<sdk::StandInAd>(
        "script ad " + std::to_string(++loads_) + " of " + adUnitId_,
        [this](std::shared_ptr<sdk::StandInAd> shown) {
          onScreen_ = shown;
          if (pageEngine_) {
            sdk::AdScreen& page = sdk::ShowAdScreen(*pageEngine_, shown, kPageCountdownSeconds);
            page.countsDown = false;
          }
          shown->Opened();
        },
        &lifecycle_);
    complete(ad, std::nullopt);
    return std::nullopt;
  }

  std::optional<std::string> Reward() {
    if (!onScreen_) return "ad reward: no ad is on screen";
    if (onScreen_->rewarded()) return "ad reward: the ad on screen has paid already";
    onScreen_->EarnReward({"Reward", 1});
    if (sdk::AdScreen* page = Page()) page->Advance(page->secondsLeft);  // shows "Reward earned"
    return std::nullopt;
  }

  std::optional<std::string> Close() {
    if (!onScreen_) return "ad closed: no ad is on screen";
    std::shared_ptr<sdk::StandInAd> closing = std::move(onScreen_);
    if (sdk::AdScreen* page = Page(); page && page->ad == closing)
      page->CloseScreen();
    else
      closing->Close();
    return std::nullopt;
  }

  sdk::AdScreen* Page() const {
    return pageEngine_ ? pageEngine_->FindObjectOfType<sdk::AdScreen>() : nullptr;
  }

  static constexpr double kPageCountdownSeconds = sdk::LocalAdSettings{}.countdownSeconds;

  sdk::AppLifecycle& lifecycle_;
  Engine* pageEngine_;
  AdLoadCallback pendingLoad_;
  std::string adUnitId_;
  std::shared_ptr<sdk::StandInAd> onScreen_;
  int loads_ = 0;
};

}  // namespace

std::vector<script::CommandSpec> AdsCommands() {
  return {StandInCommand<ScriptAdNetwork>("ad", 1, 1, "ad loaded|failed|reward|closed",
                                          &Services::ads, &ScriptAdNetwork::Command)};
}

void InstallAds(ServiceContext& ctx) {
  if (ctx.scriptOut)
    ctx.services.ads = &ctx.Own<ScriptAdNetwork>(ctx.lifecycle, ctx.window ? ctx.engine : nullptr);
  else
    ctx.services.ads =
        &ctx.Own<tw::sdk::LocalAdNetwork>(*ctx.engine, tw::sdk::LocalAdSettings{}, &ctx.lifecycle);
}

}  // namespace tw::app
