// Diamonds fly between what the player pressed and the balance as a payment is made: to the
// balance for a reward, from it for a purchase, after an ad once it has left the screen, and
// never for a change of the balance that no press made. The score of the results counts up to
// the score line's own text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#ifdef TW_HAVE_WINDOW
#include "platform/desktop/canvas.h"
#endif
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/screen.h"
#include "platform/sdk/local_ads.h"
#include "platform/services.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"
#include "tests/scenes/scene_driver.h"

namespace tw::scenes {
namespace {

class RewardFlightsTest : public ::testing::Test, protected SceneDriver {
 protected:
  void SetUp() override { Drive(engine_); }
  // A press with nothing after it: the flights are watched frame by frame.
  void Tap(const std::string& name) {
    Button* button = Object(name).GetComponent<Button>();
    ASSERT_NE(button, nullptr) << name;
    button->Press();
  }
  // The diamonds on their way, where the window draws them.
  std::vector<const Text*> Flying() const {
    std::vector<const Text*> diamonds;
    for (const auto& o : engine_.objects())
      if (o->name.rfind("FlyingDiamond", 0) == 0 && !o->pendingDestroy && o->activeInHierarchy())
        if (const auto* t = o->GetComponent<Text>(); t && t->enabled) diamonds.push_back(t);
    return diamonds;
  }
  static float Distance(const Rect& a, const Rect& b) {
    return std::hypot(a.x + a.w / 2 - b.x - b.w / 2, a.y + a.h / 2 - b.y - b.h / 2);
  }
  // Where the first diamond of a flight is seen first and last, frame by frame, as `where`
  // places it; nothing when no diamond flew.
  template <class Where>
  std::optional<std::pair<Rect, Rect>> FirstDiamondsWay(Where where) {
    std::optional<std::pair<Rect, Rect>> way;
    for (int i = 0; i < 150; ++i) {
      Frames(1);
      std::vector<const Text*> flying = Flying();
      if (flying.empty()) continue;
      Rect now = where(*flying.front());
      if (!way) way.emplace(now, now);
      way->second = now;
    }
    return way;
  }
  // The same in the canvas's units.
  std::pair<Rect, Rect> FirstDiamondsWay() {
    auto way = FirstDiamondsWay([](const Text& diamond) { return diamond.rect; });
    EXPECT_TRUE(way) << "no diamond flew";
    return way.value_or(std::pair<Rect, Rect>{});
  }

  MemoryPrefStore prefs_;
  tw::testing::RecordingAudio audio_;
  sdk::LocalAdNetwork ads_{engine_, sdk::LocalAdSettings{0, 1}};
  Services services_{&audio_, nullptr, nullptr, &ads_};
  Engine engine_{prefs_, services_};
};

TEST_F(RewardFlightsTest, TheFreeGiftFliesFromItsButtonToTheBalance) {
  Load(names::kMainMenuScene);
  const int before = prefs_.GetInt(keys::kMoney);
  Tap("RewardButton");
  ASSERT_EQ(prefs_.GetInt(keys::kMoney), before + 100);
  auto [first, last] = FirstDiamondsWay();
  const Rect gift = Object("RewardButton").GetComponent<Button>()->rect;
  const Rect balance = Object("Balance").GetComponent<Text>()->rect;
  EXPECT_LT(Distance(first, gift), Distance(first, balance));
  EXPECT_LT(Distance(last, balance), 60);
  EXPECT_TRUE(Flying().empty()) << "the diamonds stay after their flight";
  EXPECT_EQ(prefs_.GetInt(keys::kMoney), before + 100) << "the flight paid something";
}

TEST_F(RewardFlightsTest, APurchaseFliesFromTheBalanceToWhatItBought) {
  prefs_.SetInt(keys::kMoney, 2000);
  Load(names::kMainMenuScene);
  Tap("ShopButton");
  Frames(1);
  Tap("BallRED");
  ASSERT_EQ(prefs_.GetInt(keys::kMoney), 1500);
  auto [first, last] = FirstDiamondsWay();
  const Rect tile = Object("BallRED").GetComponent<Button>()->rect;
  const Rect balance = Object("BallPageBalance").GetComponent<Text>()->rect;
  EXPECT_LT(Distance(first, balance), Distance(first, tile));
  EXPECT_LT(Distance(last, tile), 60);
}

// Nothing flies for a press that pays nothing (not enough diamonds) or a balance that changes
// without a press.
TEST_F(RewardFlightsTest, NothingFliesWithoutAPaymentMadeByAPress) {
  Load(names::kMainMenuScene);
  Tap("ShopButton");
  Frames(1);
  Tap("BallRED");  // 500, with nothing in the balance
  Frames(30);
  EXPECT_TRUE(Flying().empty());
  prefs_.SetInt(keys::kMoney, 900);
  Frames(30);
  EXPECT_TRUE(Flying().empty());
}

// The ad pays while it covers the screen; its diamonds fly once it has gone.
TEST_F(RewardFlightsTest, AnAdsRewardFliesOnceTheAdHasLeftTheScreen) {
  Load(names::kMainMenuScene);
  Frames(10);  // the stand-in ad loads
  const int before = prefs_.GetInt(keys::kMoney);
  Tap("FreeDiamondsAd");
  Frames(200);  // the one-second countdown, and more
  ASSERT_EQ(prefs_.GetInt(keys::kMoney), before + 100);
  EXPECT_TRUE(Flying().empty()) << "diamonds fly under the ad";
  Tap("AdClose");
  auto [first, last] = FirstDiamondsWay();
  EXPECT_LT(Distance(first, Object("FreeDiamondsAd").GetComponent<Button>()->rect), 150);
  EXPECT_LT(Distance(last, Object("Balance").GetComponent<Text>()->rect), 60);
}

// The results' score counts up from 0 while the score line already reads the final score, and
// ends reading exactly as the score line does.
TEST_F(RewardFlightsTest, TheResultsScoreCountsUpToTheScoreLine) {
  Load(names::kGameScene);
  auto* controller = engine_.FindObjectOfType<mechanics>();
  controller->Scr = 245;
  engine_.FindObjectOfType<collide>()->GameOver();
  Frames(10);
  const Text& line = *Object("ScoreLine").GetComponent<Text>();
  const Text& shown = *Object("ScoreShown").GetComponent<Text>();
  EXPECT_EQ(line.text, "SCORE : 245 *");
  EXPECT_FALSE(line.enabled) << "the score is drawn twice";
  int counted = std::stoi(shown.text.substr(std::string("SCORE : ").size()));
  EXPECT_GT(counted, 0);
  EXPECT_LT(counted, 245);
  Frames(100);
  EXPECT_EQ(shown.text, line.text);
}

// A paid doubling pays the run's diamonds a second time: the results' run figure then says what
// the run paid in all, and the diamonds fly from it to the balance. The run's own label keeps
// what the rules wrote.
TEST_F(RewardFlightsTest, ADoublingShowsWhatTheRunPaidAndFliesFromTheRunsFigure) {
  prefs_.SetInt(keys::kMoney, 1000);
  Load(names::kGameScene);
  Frames(10);  // the stand-in ad loads
  engine_.FindObjectOfType<collide>()->money = 37;
  engine_.FindObjectOfType<collide>()->GameOver();
  Frames(2);
  const Text& shown = *Object("RunDiamondsShown").GetComponent<Text>();
  EXPECT_EQ(shown.text, "37");
  EXPECT_EQ(Object("RunDiamondsLabel").GetComponent<Text>()->text, "THIS RUN \u25C6");
  Tap("DoubleItButton");
  Frames(1);
  Tap("DoubleMoneyWatchAd");
  Frames(200);
  ASSERT_EQ(prefs_.GetInt(keys::kMoney), 1000 + 37 + 37);
  Tap("AdClose");
  auto [first, last] = FirstDiamondsWay();
  EXPECT_LT(Distance(first, shown.rect), 150);
  EXPECT_LT(Distance(last, Object("Balance").GetComponent<Text>()->rect), 60);
  EXPECT_EQ(shown.text, "74");
  EXPECT_EQ(Object("RunDiamondsLabel").GetComponent<Text>()->text, "DOUBLED \u25C6");
  EXPECT_EQ(Object("RunDiamondsFinal").GetComponent<Text>()->text, "37");
}

#ifdef TW_HAVE_WINDOW
// A phone taller than 9:16 (390 x 844) as the window lays it out: the menu's top bar, with the
// balance, keeps to the top edge and the buttons to the middle, 75 pixels apart from where a
// 9:16 canvas would put them.
class TallPhone : public Screen {
 public:
  int width() const override { return 390; }
  int height() const override { return 844; }
  std::optional<Rect> WhereDrawn(const Widget& widget) const override {
    const desktop::ScreenRect r = canvas_.ToScreen(widget);
    return Rect{r.x0, r.y0, r.width(), r.height()};
  }
  std::optional<RgbImage> Capture(int, int, std::string* error) override {
    *error = "nothing is drawn";
    return std::nullopt;
  }
  std::vector<unsigned char> EncodeToPNG(const RgbImage&) override { return {}; }
  std::filesystem::path temporaryCachePath() const override { return {}; }

 private:
  desktop::CanvasMapping canvas_ = desktop::CanvasMapping::ForWindow(390, 844);
};

// On a tall phone the diamonds are drawn leaving the button the player pressed and landing on
// the balance, though the two keep to different edges of the screen.
TEST_F(RewardFlightsTest, OnATallPhoneTheDiamondsLeaveTheButtonThatWasPressed) {
  TallPhone phone;
  services_.screen = &phone;
  Load(names::kMainMenuScene);
  Tap("RewardButton");
  auto way = FirstDiamondsWay([&](const Text& diamond) { return *phone.WhereDrawn(diamond); });
  ASSERT_TRUE(way) << "no diamond flew";
  const auto [first, last] = *way;
  const Rect gift = *phone.WhereDrawn(*Object("RewardButton").GetComponent<Button>());
  const Rect balance = *phone.WhereDrawn(*Object("Balance").GetComponent<Text>());
  ASSERT_GT(std::abs(gift.y - balance.y), 100)
      << "the button and the balance are too close to tell";
  // Within a diamond's width of each end, in the screen's pixels.
  EXPECT_LT(Distance(first, gift), 26) << "the diamonds start off the button";
  EXPECT_LT(Distance(last, balance), 26) << "the diamonds land off the balance";
}
#endif  // TW_HAVE_WINDOW

}  // namespace
}  // namespace tw::scenes
