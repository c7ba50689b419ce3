// The desktop ad network: loads after its delay, pays only an ad watched to the end, pays an ad
// whose handle was released right after the show, and fails loads or shows when told to.
#include "platform/sdk/local_ads.h"

#include <gtest/gtest.h>

#include "tests/run/run_test_support.h"

namespace tw {
namespace {

class LocalAdsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    Build([](Engine& e) { e.CreateObject("Holder"); });
  }

  // The ad of the latest load that completed. A fixture member, not a local: a load still
  // pending when Load returns completes during a later one and must find it alive.
  std::shared_ptr<RewardedAd> Load() {
    loaded = nullptr;
    network.LoadRewardedAd("unit", {},
                           [this](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
                             loaded = ad;
                             if (e) loadError = e->message;
                           });
    Frames(loadFrames);
    return loaded;
  }
  std::shared_ptr<RewardedAd> loaded;
  void Watch(RewardedAd& ad) {
    ad.OnAdFullScreenContentClosed = [this] { ++closed; };
    ad.OnAdFullScreenContentFailed = [this](const AdError& e) { showError = e.message; };
    ad.Show([this](const AdReward&) { ++rewards; });
  }
  void PressClose() {
    for (auto& o : engine.objects())
      if (o->name == "AdClose" && !o->pendingDestroy) o->GetComponent<Button>()->Press();
  }

  sdk::LocalAdSettings settings{0.5, 2.0, false, false};
  sdk::LocalAdNetwork network{engine, settings};
  int loadFrames = 51;
  int rewards = 0, closed = 0;
  std::string loadError, showError;
};

TEST_F(LocalAdsTest, LoadsOnlyAfterItsDelay) {
  loadFrames = 45;
  EXPECT_EQ(Load(), nullptr);
  loadFrames = 51;
  EXPECT_NE(Load(), nullptr);
}

TEST_F(LocalAdsTest, PaysOnceAtTheEndOfTheCountdownEvenWhenTheHandleWasReleased) {
  auto ad = Load();
  ASSERT_NE(ad, nullptr);
  Watch(*ad);
  EXPECT_FALSE(ad->CanShowAd());
  ad->Destroy();
  ad.reset();  // the game lets go at once and loads the next one
  Frames(150);
  EXPECT_EQ(rewards, 0);
  Frames(60);
  EXPECT_EQ(rewards, 1);
  PressClose();
  Frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closed, 1);
}

TEST_F(LocalAdsTest, ClosingBeforeTheEndPaysNothing) {
  auto ad = Load();
  Watch(*ad);
  Frames(100);
  PressClose();
  Frames(300);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(LocalAdsTest, FailsLoadsOrShowsWhenToldTo) {
  network.settings().failLoads = true;
  EXPECT_EQ(Load(), nullptr);
  EXPECT_FALSE(loadError.empty());

  network.settings().failLoads = false;
  network.settings().failShows = true;
  auto ad = Load();
  ASSERT_NE(ad, nullptr);
  Watch(*ad);
  Frames(300);
  EXPECT_FALSE(showError.empty());
  EXPECT_EQ(rewards, 0);
}

TEST_F(LocalAdsTest, AShownAdCannotBeShownAgain) {
  auto ad = Load();
  Watch(*ad);
  showError.clear();
  ad->Show([this](const AdReward&) { ++rewards; });
  EXPECT_EQ(showError, "the ad was shown already");
}

// With the app's lifecycle, as in the window: the ad on screen holds the app in the background,
// where no game frame runs, so its countdown runs on the real time the front end hands over,
// and it pays and closes with game time standing still.
class LocalAdsInTheBackgroundTest : public LocalAdsTest {
 protected:
  sdk::AppLifecycle lifecycle;
  sdk::LocalAdNetwork windowNetwork{engine, settings, &lifecycle};
};

TEST_F(LocalAdsInTheBackgroundTest, TheAdPaysOnRealTimeAndTheAppReturnsAtTheClose) {
  std::shared_ptr<RewardedAd> ad;
  windowNetwork.LoadRewardedAd("unit", {}, [&](std::shared_ptr<RewardedAd> a, auto) { ad = a; });
  Frames(loadFrames);
  ASSERT_NE(ad, nullptr);
  Watch(*ad);
  EXPECT_FALSE(lifecycle.inBackground());
  Frames(1);  // the ad's screen reports it opened
  ASSERT_TRUE(lifecycle.inBackground());
  const double gameTime = engine.time();
  lifecycle.RunBackgroundTasks(1.0);
  EXPECT_EQ(rewards, 0);
  lifecycle.RunBackgroundTasks(1.0);
  EXPECT_EQ(rewards, 1) << "the countdown of 2 s has run out";
  PressClose();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(lifecycle.inBackground());
  EXPECT_EQ(engine.time(), gameTime);
  for (auto& o : engine.objects())
    if (o->name == "RewardedAdScreen") {
      EXPECT_FALSE(o->activeSelf()) << "still on screen";
    }
}

TEST_F(LocalAdsInTheBackgroundTest, AShowThatFailsNeverLeavesTheAppInTheBackground) {
  settings.failShows = true;
  sdk::LocalAdNetwork failing{engine, settings, &lifecycle};
  std::shared_ptr<RewardedAd> ad;
  failing.LoadRewardedAd("unit", {}, [&](std::shared_ptr<RewardedAd> a, auto) { ad = a; });
  Frames(loadFrames);
  ASSERT_NE(ad, nullptr);
  Watch(*ad);
  Frames(2);
  EXPECT_FALSE(showError.empty());
  EXPECT_FALSE(lifecycle.inBackground());
}

}  // namespace
}  // namespace tw
