/*
 * Runs a make-believe ad network inside the engine. A load waits out its delay and hands the
 * caller a StandInAd whose show callback leads to Present, which either fails the show or builds
 * the full-screen page. The page's AdScreen counts down, pays the reward when it reaches zero, and
 * tells the ad when the player closes it. Outcomes of loads and shows go through RunLater, so they
 * reach the game after the call that asked for them has returned.
 */
#include "platform/sdk/local_ads.h"

#include <cmath>

#include "platform/sdk/main_thread.h"

namespace tw::sdk {

namespace {

constexpr char kRewardType[] = "diamonds";
constexpr double kRewardAmount = 1;

template <class W>
W& AddWidget(Engine& engine, GameObject& parent, const std::string& name, Rect rect) {
  W& widget = engine.CreateObject(name, &parent).AddComponent<W>();
  widget.rect = rect;
  return widget;
}

// Rounds up, so the text never claims zero while time is left: 4.2 seconds reads "Reward in 5",
// 0.3 reads "Reward in 1", and only zero or less reads as earned.
std::string CountdownText(double secondsLeft) {
  if (secondsLeft <= 0) return "Reward earned";
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft)));
}

}  // namespace

LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdSettings settings, AppLifecycle* lifecycle)
    : engine_(engine), settings_(settings), lifecycle_(lifecycle) {
  // No game frame runs while the ad is up, so its screen counts down in the background's time.
  if (lifecycle_)
    lifecycle_->AddBackgroundTask([this](double seconds) {
      // The screen is looked up on every tick, not stored, because it comes and goes with each ad;
      // with none open the tick does nothing.
      if (auto* screen = engine_.FindObjectOfType<AdScreen>()) screen->Advance(seconds);
    });
}

void LocalAdNetwork::Initialize(std::function<void(const AdInitStatus&)> onDone) {
  RunLater(engine_, 0, [onDone] {
    if (onDone) onDone({true});
  });
}

void LocalAdNetwork::LoadRewardedAd(const std::string& adUnitId, const AdRequest&,
                                    AdLoadCallback onLoaded) {
  // Numbered at the request, not at the answer, so the names follow the order of the calls: the
  // first load is 1.
  int number = ++loads_;
  RunLater(engine_, settings_.loadDelaySeconds, [this, adUnitId, number, onLoaded] {
    // Read when the delay ends, so a change made through settings() during the wait still decides
    // this load.
    if (settings_.failLoads) {
      onLoaded(nullptr, AdError{"No fill: the local ad network was told to fail loads"});
      return;
    }
    auto ad = std::make_shared<StandInAd>(
        "LocalAdNetwork load " + std::to_string(number) + " for " + adUnitId,
        [this](std::shared_ptr<StandInAd> shown) { Present(std::move(shown)); }, lifecycle_);
    onLoaded(ad, std::nullopt);
  });
}

void LocalAdNetwork::Present(std::shared_ptr<StandInAd> ad) {
  if (settings_.failShows) {
    RunLater(engine_, 0, [ad] { ad->FailToShow("the local ad network was told to fail shows"); });
    return;
  }
  ShowAdScreen(engine_, ad, settings_.countdownSeconds);
  // Opened is told after the page has been built, and from the queue, so Present returns first.
  RunLater(engine_, 0, [ad] { ad->Opened(); });
}

AdScreen& ShowAdScreen(Engine& engine, std::shared_ptr<StandInAd> ad, double seconds) {
  GameObject& page = engine.CreateObject("RewardedAdScreen");
  auto& background = page.AddComponent<Image>();
  background.rect = {0, 0, 1080, 1920};
  background.color = {0.03f, 0.03f, 0.06f, 1};
  page.AddComponent<ScreenLayer>().layer = UiLayer::FullScreen;
  auto& screen = page.AddComponent<AdScreen>();
  screen.ad = ad;
  screen.secondsLeft = seconds;

  auto& title = AddWidget<Text>(engine, page, "AdTitle", {90, 560, 900, 140});
  title.text = "REWARDED AD";
  title.fontSize = 90;
  screen.countdown = &AddWidget<Text>(engine, page, "AdCountdown", {90, 760, 900, 120});
  screen.countdown->text = CountdownText(screen.secondsLeft);
  screen.countdown->fontSize = 70;
  auto& learnMore = AddWidget<Button>(engine, page, "AdLearnMore", {290, 1000, 500, 140});
  learnMore.label = "LEARN MORE";
  // The button holds its own share of the ad, so a click can be counted without going through the
  // screen.
  learnMore.onClick = [ad] { ad->Clicked(); };
  auto& close = AddWidget<Button>(engine, page, "AdClose", {890, 50, 140, 140});
  close.label = "X";
  close.normalColor = {0.35f, 0.35f, 0.4f, 1};
  AdScreen* owner = &screen;
  close.onClick = [owner] { owner->CloseScreen(); };
  return screen;
}

void AdScreen::Update() {
  if (countsDown) Advance(gameObject->engine().deltaTime());
}

void AdScreen::Advance(double seconds) {
  // Stopping at zero makes the reward a one-time payment: 0.2 minus a 0.5 step gives -0.3 and
  // pays, and the next call returns here.
  if (!ad || secondsLeft <= 0) return;
  secondsLeft -= seconds;
  if (countdown) countdown->text = CountdownText(secondsLeft);
  if (secondsLeft <= 0) ad->EarnReward({kRewardType, kRewardAmount});
}

void AdScreen::CloseScreen() {
  // The ad must hear of the close before the screen lets go of it; the reset then keeps a second
  // call from closing it twice.
  if (ad) ad->Close();
  ad.reset();
  gameObject->SetActive(false);  // gone from the screen at once, not at the end of a frame
  gameObject->engine().Destroy(*gameObject);
}

}  // namespace tw::sdk
