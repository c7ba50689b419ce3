// Every screen of both scenes, and the platform's screens over them, as a phone player meets
// them: each control a finger can reach at least 44 x 44 CSS pixels and each letter at least
// 12 CSS pixels tall, on the smallest phone the game is made for (360 x 640) and on a tall one
// (390 x 844). Each screen is reached the way a player reaches it, by pressing its buttons.
#include <gtest/gtest.h>

#ifdef TW_HAVE_WINDOW

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "achievements/achievements.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/desktop/touch_targets.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/sdk/games_screen.h"
#include "platform/sdk/local_ads.h"
#include "platform/sdk/local_review.h"
#include "platform/services.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"
#include "tests/scenes/scene_driver.h"

namespace tw::scenes {
namespace {

constexpr float kFingertip = 44, kSmallestLetters = 12;  // CSS pixels

struct PhoneShape {
  const char* name;
  float width, height;
};
constexpr PhoneShape kPhones[] = {{"360x640", 360, 640}, {"390x844", 390, 844}};

// Both scenes with the platform's stand-ins, driven as a player would.
class Game : public SceneDriver {
 public:
  Game() { Drive(engine_); }
  // The ball hits an obstacle; after the crash pause the continue offer is up.
  void Crash() {
    GameObject& obstacle = engine_.CreateObject("Obstacle");
    obstacle.tag = names::kEnemyTag;
    engine_.FindObjectOfType<collide>()->OnCollisionEnter(obstacle);
    Frames(160);
  }

  // What is too small on the screen as it is now, one line per widget; empty when nothing is.
  std::string TooSmall() const {
    std::ostringstream out;
    for (const PhoneShape& phone : kPhones) {
      auto canvas = desktop::CanvasMapping::ForWindow(phone.width, phone.height);
      for (const desktop::MetWidget& met : desktop::WhatThePlayerMeets(engine_, canvas)) {
        const std::string where = std::string(phone.name) + " " + desktop::WidgetPath(*met.widget);
        if (met.control &&
            (met.rect.width() < kFingertip - 0.01f || met.rect.height() < kFingertip - 0.01f))
          out << where << ": control " << met.rect.width() << " x " << met.rect.height() << "\n";
        if (met.letters > 0 && met.letters < kSmallestLetters - 0.01f)
          out << where << ": letters " << met.letters << "\n";
      }
    }
    return out.str();
  }
  // The widgets that sit right under another one built beside them (a bar under its button, a
  // row under the row above) on a 9:16 screen and are drawn apart from it on a tall phone, one
  // line each; empty when every screen keeps such parts together. A tall phone's room goes
  // between the groups that keep to the screen's edges, never inside a row of a screen.
  std::string TornApartOnATallPhone() const {
    const auto nine16 = desktop::CanvasMapping::ForWindow(360, 640);
    const auto tall = desktop::CanvasMapping::ForWindow(390, 844);
    const std::vector<Widget*> widgets = desktop::WidgetsInDrawOrder(engine_);
    std::ostringstream out;
    for (const Widget* above : widgets)
      for (const Widget* below : widgets) {
        if (!BuiltTogether(*above, *below)) continue;
        if (SpansTheCanvas(*above) || SpansTheCanvas(*below)) continue;
        const float gap = Gap(nine16, *above, *below);
        if (gap < 0 || gap > kCloseBelow || !Across(nine16, *above, *below)) continue;
        const float tallGap = Gap(tall, *above, *below);
        if (std::abs(tallGap - gap) > 1)
          out << desktop::WidgetPath(*below) << " sits " << gap << " under "
              << desktop::WidgetPath(*above) << " on a 9:16 screen, " << tallGap
              << " on a tall one\n";
      }
    return out.str();
  }
  size_t ControlsMet() const {
    size_t controls = 0;
    auto canvas = desktop::CanvasMapping::ForWindow(360, 640);
    for (const desktop::MetWidget& met : desktop::WhatThePlayerMeets(engine_, canvas))
      controls += met.control ? 1 : 0;
    return controls;
  }

  MemoryPrefStore& prefs() { return prefs_; }
  Engine& engine() { return engine_; }
  ReviewApi& review() { return review_; }

 private:
  static constexpr float kCloseBelow = 30;  // canvas units

  // Siblings, or one the child of the other: parts of one row or one control.
  static bool BuiltTogether(const Widget& a, const Widget& b) {
    const GameObject *pa = a.gameObject->parent(), *pb = b.gameObject->parent();
    return pa == pb || pa == b.gameObject || pb == a.gameObject;
  }
  static bool SpansTheCanvas(const Widget& w) {
    return w.rect.w >= desktop::kCanvasWidth || w.rect.h >= desktop::kCanvasHeight;
  }
  // From the bottom of `above` to the top of `below`, in canvas units.
  static float Gap(const desktop::CanvasMapping& canvas, const Widget& above, const Widget& below) {
    return (canvas.ToScreen(below).y0 - canvas.ToScreen(above).y1) / canvas.scale;
  }
  static bool Across(const desktop::CanvasMapping& canvas, const Widget& a, const Widget& b) {
    const desktop::ScreenRect ra = canvas.ToScreen(a), rb = canvas.ToScreen(b);
    return ra.x0 < rb.x1 && rb.x0 < ra.x1;
  }

  MemoryPrefStore prefs_;
  tw::testing::RecordingAudio audio_;
  sdk::LocalAdNetwork ads_{engine_, sdk::LocalAdSettings{0, 5}};
  sdk::LocalReviewApi review_{engine_};
  Services services_{&audio_, nullptr, nullptr, &ads_, nullptr, nullptr, nullptr, &review_};
  Engine engine_{prefs_, services_};
};

struct ScreenCase {
  const char* name;
  std::function<void(Game&)> reach;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class EveryScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  Game game_;
};

TEST_P(EveryScreenTest, HasThumbSizedControlsAndReadableLetters) {
  GetParam().reach(game_);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(game_.ControlsMet(), 0u) << "the screen shows no control at all";
  const std::string tooSmall = game_.TooSmall();
  EXPECT_TRUE(tooSmall.empty()) << tooSmall;
}

TEST_P(EveryScreenTest, KeepsEachPartWithWhatItBelongsToOnATallPhone) {
  GetParam().reach(game_);
  ASSERT_FALSE(HasFatalFailure());
  const std::string torn = game_.TornApartOnATallPhone();
  EXPECT_TRUE(torn.empty()) << torn;
}

// Rewards waiting and achievements locked, so that the list shows every kind of row.
void SomeAchievementsDone(Game& t) {
  t.prefs().SetInt(keys::kHighScore, 120);
  t.prefs().SetInt(keys::kPlayCount, 12);
  t.prefs().SetInt(keys::kGems, 250);  // unlocked at the next results
}

void OnTheMenu(Game& t) { t.Load(names::kMainMenuScene); }
void InARun(Game& t) { t.Load(names::kGameScene); }
void OnTheResults(Game& t) {
  t.prefs().SetInt(keys::kMoney, std::max(t.prefs().GetInt(keys::kMoney), 500));
  t.Load(names::kGameScene);
  t.Frames(100);
  t.Crash();
  t.Press("NoThanks");
}

const ScreenCase kScreens[] = {
    {"Menu", OnTheMenu},
    {"MenuSettings", [](Game& t) { OnTheMenu(t), t.Press("SettingsButton"); }},
    {"MenuMoreGames", [](Game& t) { OnTheMenu(t), t.Press("MoreGamesButton"); }},
    {"MenuPromotion",
     [](Game& t) {
       OnTheMenu(t);
       t.engine().FindObjectOfType<mechanics>()->ShowPollywendPromo();
       t.Frames(2);
     }},
    {"MenuShopBalls", [](Game& t) { OnTheMenu(t), t.Press("ShopButton"); }},
    {"MenuShopRoads", [](Game& t) { OnTheMenu(t), t.Press("ShopButton"), t.Press("RoadsTab"); }},
    {"MenuShopSkies", [](Game& t) { OnTheMenu(t), t.Press("ShopButton"), t.Press("SkiesTab"); }},
    {"MenuNotEnoughDiamonds",
     [](Game& t) { OnTheMenu(t), t.Press("ShopButton"), t.Press("BallRED"); }},
    {"MenuAchievements",
     [](Game& t) { SomeAchievementsDone(t), OnTheMenu(t), t.Press("AchievementsButton"); }},
    {"MenuAchievementsNextPage",
     [](Game& t) {
       SomeAchievementsDone(t), OnTheMenu(t), t.Press("AchievementsButton");
       t.Press("AchievementsNextPage");
     }},
    {"MenuStatistics", [](Game& t) { OnTheMenu(t), t.Press("StatisticsButton"); }},
    {"MenuAdPlaying", [](Game& t) { OnTheMenu(t), t.Frames(20), t.Press("FreeDiamondsAd"); }},
    {"Run", InARun},
    {"RunPaused", [](Game& t) { InARun(t), t.Press("PauseButton"); }},
    {"RunPausedSettings",
     [](Game& t) { InARun(t), t.Press("PauseButton"), t.Press("OptionsSettings"); }},
    {"ContinueOffer",
     [](Game& t) {
       t.prefs().SetInt(keys::kMoney, 500);
       InARun(t), t.Frames(100);
       t.Crash();
     }},
    {"ContinueOfferShortOfDiamonds",
     [](Game& t) {
       InARun(t), t.Frames(100);
       t.engine().FindObjectOfType<collide>()->money = 300;  // would pay, once the run is over
       t.Crash();
     }},
    {"Results", OnTheResults},
    {"ResultsWithAnAchievementUnlocked", [](Game& t) { SomeAchievementsDone(t), OnTheResults(t); }},
    {"ResultsPowerUps", [](Game& t) { OnTheResults(t), t.Press("ResultsPowerUps"); }},
    {"ResultsDoubling", [](Game& t) { OnTheResults(t), t.Press("DoubleItButton"); }},
    {"ResultsShop", [](Game& t) { OnTheResults(t), t.Press("ResultsShop"); }},
    {"ResultsAchievements",
     [](Game& t) { SomeAchievementsDone(t), OnTheResults(t), t.Press("AchievementsButton"); }},
    {"ResultsStatistics", [](Game& t) { OnTheResults(t), t.Press("StatisticsButton"); }},
};

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// The screens the platform's stand-ins draw over the game: the games service's lists, the
// rating dialog and the rewarded ad.
TEST(TouchTargetsTest, ThePlatformsScreensAreThumbSizedToo) {
  Game game;
  game.engine().RegisterScene("Empty", [](Engine&) {});
  game.engine().LoadSceneNow("Empty");
  sdk::OpenGamesScreen(game.engine(), "LEADERBOARDS", {"TARNWICK HIGH SCORE", "   1.  You   42"});
  std::string tooSmall = game.TooSmall();
  EXPECT_TRUE(tooSmall.empty()) << "the games service's list:\n" << tooSmall;
  sdk::OpenLeaderboardList(game.engine(), {{"TARNWICK HIGH SCORE"}, sdk::EntryLine(1, "You", 42)});
  tooSmall = game.TooSmall();
  EXPECT_TRUE(tooSmall.empty()) << "the leaderboard:\n" << tooSmall;
  game.engine().FindObjectOfType<sdk::GamesScreen>()->Close();
  game.Frames(1);

  std::unique_ptr<ReviewClient> client = game.review().NewClient();
  client->LaunchReviewFlow(ReviewInfo{});
  game.Frames(1);
  tooSmall = game.TooSmall();
  EXPECT_TRUE(tooSmall.empty()) << "the rating dialog:\n" << tooSmall;
}

// A page over the whole screen (the ad, the games service's lists) fills a tall phone; its close
// control keeps to the top corner, where a player looks for it, and its list stays with its
// title.
TEST(TouchTargetsTest, OnATallPhoneThePlatformsPagesCloseFromTheTopCorner) {
  const auto tall = desktop::CanvasMapping::ForWindow(390, 844);
  const auto nine16 = desktop::CanvasMapping::ForWindow(360, 640);
  auto onTall = [&](Game& game, const std::string& name) {
    GameObject* o = game.engine().FindAny(name);
    if (!o) ADD_FAILURE() << "no " << name;
    return o ? tall.ToScreen(*o->GetComponent<Button>()) : desktop::ScreenRect{};
  };
  Game ad;
  OnTheMenu(ad), ad.Frames(20), ad.Press("FreeDiamondsAd");
  ad.Frames(2);
  desktop::ScreenRect close = onTall(ad, "AdClose");
  EXPECT_LT(close.y0, 30) << "the ad's close control is not at the top";
  EXPECT_GT(close.x1, 360) << "the ad's close control is not at the right";

  Game list;
  list.engine().RegisterScene("Empty", [](Engine&) {});
  list.engine().LoadSceneNow("Empty");
  sdk::GamesScreen& board = sdk::OpenLeaderboardList(
      list.engine(), {{"TARNWICK HIGH SCORE"}, sdk::EntryLine(1, "You", 42)});
  close = onTall(list, "GamesScreenClose");
  EXPECT_LT(close.y0, 30) << "the list's close control is not at the top";
  EXPECT_GT(close.x1, 360) << "the list's close control is not at the right";
  auto titleToRow = [&](const desktop::CanvasMapping& canvas) {
    return (canvas.ToScreen(*board.rows.back()).y0 - canvas.ToScreen(*board.title).y1) /
           canvas.scale;
  };
  EXPECT_NEAR(titleToRow(tall), titleToRow(nine16), 1) << "the list parts from its title";
}

}  // namespace
}  // namespace tw::scenes

#endif  // TW_HAVE_WINDOW
