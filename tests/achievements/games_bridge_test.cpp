// Signing in once per launch, the sibling game's promotion, and the bridge's reports and
// screens.
#include <gtest/gtest.h>

#include <set>

#include "achievements/gpgs_ids.h"
#include "achievements/leaderboard_vavaz.h"
#include "achievements/login_once.h"
#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "scenes/run_end.h"
#include "tests/achievements/games_test_support.h"
#include "tests/param_names.h"
#include "tests/platform/store_test_support.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

// Loads cut-down copies of the two scenes against a recording games service and compares the
// strings it collects with the calls expected. A test usually loads a scene, which may sign in,
// clears the record, then calls the bridge directly, so that just the calls under test are left.
// Comparing the whole list checks order and also rules out extra calls. The recorder starts signed
// out, and a test sets signedIn itself where it needs a player.
const std::vector<std::string> kSignIn = {"InitializeInstance", "SetDebugLogEnabled true",
                                          "Activate", "Authenticate"};

// Both scenes as far as the games service goes: a run controller with its promotion panel,
// the bridge and a sign-in holder.
class BridgeTest : public testing::EngineTest {
 protected:
  // The services are set before any scene loads because signing in is part of the load; the first
  // load already leaves its calls in the recorder.
  void SetUp() override {
    services.games = &games;
    services.device = &android;
    // Both scenes are built alike, so a promotion that shows in one and not in the other depends
    // on the scene's name or on earlier loads.
    for (const char* scene : {"Main Menu", "Game"}) {
      engine.RegisterScene(scene, [](Engine& e) {
        GameObject& manager = e.CreateObject("GameManager");
        auto& controller = manager.AddComponent<mechanics>();
        scenes::ConnectScoreKeeping(e, controller);  // as both scenes wire it
        controller.PollywendAD = &e.CreateObject("PollywendPromo");
        // Hidden at the start, so PromotionShown is true only if something has switched the panel
        // on since the scene was built.
        controller.PollywendAD->SetActive(false);
        manager.AddComponent<LeaderboardVavaz>();
        e.CreateObject("LoginOnce").AddComponent<LoginOnce>();
      });
    }
  }
  void Load(const std::string& scene) {
    engine.LoadSceneNow(scene);
    Frames(1);
  }
  bool PromotionShown() const {
    return engine.FindObjectOfType<mechanics>()->PollywendAD->activeSelf();
  }
  LeaderboardVavaz& Bridge() const { return *engine.FindObjectOfType<LeaderboardVavaz>(); }
  int Holders() const {
    int n = 0;
    // An object marked for destruction can still be in the engine's list, so it is left out;
    // otherwise a surplus holder would be counted.
    for (const auto& o : engine.objects())
      n += o->GetComponent<LoginOnce>() && !o->pendingDestroy ? 1 : 0;
    return n;
  }

  testing::RecordingGames games;
  testing::FixedDevice android{PlatformKind::Android};
};

TEST_F(BridgeTest, TheFirstSceneSetsTheClientUpAndSignsInInOrder) {
  Load("Main Menu");
  EXPECT_EQ(games.calls, kSignIn);
  ASSERT_NE(LoginOnce::Instance, nullptr);
  EXPECT_TRUE(LoginOnce::Instance->gameObject->keepAcrossLoads);
}

// Four loads build four LoginOnce objects, and the first must be the one that survives. The
// promotion check hangs on the same first load: nothing here lowers the play count from 11, yet
// the last Main Menu keeps its new panel hidden.
TEST_F(BridgeTest, LaterLoadsNeitherSignInNorCheckThePromotionAgain) {
  prefs.SetInt(keys::kPlayCount, 11);
  Load("Main Menu");
  LoginOnce* kept = LoginOnce::Instance;
  EXPECT_TRUE(PromotionShown());
  Load("Game");
  Load("Main Menu");
  Load("Main Menu");
  EXPECT_EQ(games.Count("Authenticate"), 1);
  EXPECT_FALSE(PromotionShown());
  EXPECT_EQ(LoginOnce::Instance, kept);
  EXPECT_EQ(Holders(), 1);
}

struct PromotionCase {
  const char* scene;
  int playCount;
  bool shown;
};

class PromotionTest : public BridgeTest, public ::testing::WithParamInterface<PromotionCase> {};

TEST_P(PromotionTest, ShowsOnTheMainMenuAfterMoreThanTenRuns) {
  // Stored before the load, since the count is read while the scene comes up.
  prefs.SetInt(keys::kPlayCount, GetParam().playCount);
  Load(GetParam().scene);
  Frames(1);
  EXPECT_EQ(PromotionShown(), GetParam().shown);
}

// 10 and 11 lie on either side of the limit, so a change from "more than" to "at least" fails the
// first case. The third keeps 11 and changes only the scene.
INSTANTIATE_TEST_SUITE_P(Launches, PromotionTest,
                         ::testing::Values(PromotionCase{"Main Menu", 10, false},
                                           PromotionCase{"Main Menu", 11, true},
                                           PromotionCase{"Game", 11, false}),
                         [](const auto& info) {
                           // GoogleTest takes no spaces in a parameter's name and the scene names
                           // can have them, so the text goes through NameOf.
                           return testing::NameOf(std::string(info.param.scene) + " after " +
                                                  std::to_string(info.param.playCount));
                         });

struct ThrowCase {
  std::string step;
  std::vector<std::string> calls;  // what reached the service before it stopped
};

class SignInFailureTest : public BridgeTest, public ::testing::WithParamInterface<ThrowCase> {};

// The recorder notes a call before it throws, so the failing step is the last entry in the list.
// The exception must end as one logged error and not escape from the scene load.
TEST_P(SignInFailureTest, AStepThatThrowsIsLoggedAndTheRestSkipped) {
  testing::CapturedLog log;
  games.throwAt = GetParam().step;
  Load("Main Menu");
  EXPECT_EQ(games.calls, GetParam().calls);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{
                              "Games service sign-in failed: " + GetParam().step + " broke"});
}

// Each list is kSignIn cut off after the failing step. Authenticate is the last step, so its list
// is the full one.
INSTANTIATE_TEST_SUITE_P(Steps, SignInFailureTest,
                         ::testing::Values(ThrowCase{"InitializeInstance", {"InitializeInstance"}},
                                           ThrowCase{"Activate",
                                                     {"InitializeInstance",
                                                      "SetDebugLogEnabled true", "Activate"}},
                                           ThrowCase{"Authenticate", kSignIn}),
                         [](const auto& info) { return info.param.step; });

// The score offered while signed out is dropped, not queued: after signing in, the second call
// leaves one entry and not two. Neither call starts a sign-in, as that would add entries too.
TEST_F(BridgeTest, ANewBestReachesTheLeaderboardOnlyWhileSignedIn) {
  Load("Game");
  games.calls.clear();
  Bridge().AddScoreToLeaderboard(245);
  EXPECT_TRUE(games.calls.empty());
  games.signedIn = true;
  Bridge().AddScoreToLeaderboard(245);
  EXPECT_EQ(games.calls,
            std::vector<std::string>{std::string("score ") +
                                     GPGSIds::leaderboard_tarnwick__high_score + " 245"});
}

// The screen's text is both the call the recorder should hold and the test's name, so it has to
// match the recorder's spelling.
struct ScreenCase {
  void (LeaderboardVavaz::*button)();
  const char* screen;
};

class ScreenButtonTest : public BridgeTest, public ::testing::WithParamInterface<ScreenCase> {};

// The button runs all four set-up calls again, although the load has already made them. The
// recorder answers Authenticate with signedIn, here false, so this covers a sign-in that does not
// succeed.
TEST_P(ScreenButtonTest, SignedOutStartsASignInAndOpensNothing) {
  Load("Main Menu");
  games.calls.clear();
  (Bridge().*GetParam().button)();
  EXPECT_EQ(games.calls, kSignIn);
  EXPECT_EQ(games.Count(GetParam().screen), 0);
}

// Expecting a single entry also shows that a signed-in player is not sent through the sign-in
// again.
TEST_P(ScreenButtonTest, SignedInOpensTheScreen) {
  Load("Main Menu");
  games.calls.clear();
  games.signedIn = true;
  (Bridge().*GetParam().button)();
  EXPECT_EQ(games.calls, std::vector<std::string>{GetParam().screen});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ScreenButtonTest,
    ::testing::Values(ScreenCase{&LeaderboardVavaz::ShowLeaderboard, "ShowLeaderboardUI"},
                      ScreenCase{&LeaderboardVavaz::ShowAchievements, "ShowAchievementsUI"}),
    [](const auto& info) { return std::string(info.param.screen); });

struct ReportCase {
  const char* name;
  void (LeaderboardVavaz::*report)();
  const char* id;
};

class AchievementReportTest : public BridgeTest,
                              public ::testing::WithParamInterface<ReportCase> {};

// signedIn stays false here and the report is still expected: unlike scores, achievements are
// passed on without a check in the bridge. The recorded text ends in the percentage, so 100 means
// complete.
TEST_P(AchievementReportTest, ReportsItsAchievementComplete) {
  Load("Game");
  games.calls.clear();
  (Bridge().*GetParam().report)();
  EXPECT_EQ(games.calls,
            std::vector<std::string>{std::string("progress ") + GetParam().id + " 100"});
}

using L = LeaderboardVavaz;
// The identifier is part of the recorded text, so a method that reports another row's achievement
// fails here. A new report needs a row of its own.
INSTANTIATE_TEST_SUITE_P(
    Reports, AchievementReportTest,
    ::testing::Values(
        ReportCase{"Score50", &L::Achievement50, GPGSIds::achievement_score_50},
        ReportCase{"Play20", &L::Achievement20Games, GPGSIds::achievement_play_20_games},
        ReportCase{"Score100", &L::Achievement100, GPGSIds::achievement_score_100},
        ReportCase{"Gems200", &L::Achievement200Gems, GPGSIds::achievement_collect_200_gems},
        ReportCase{"Score500", &L::Achievement500, GPGSIds::achievement_score_500},
        ReportCase{"Play50", &L::Achievement50Games, GPGSIds::achievement_play_50_games},
        ReportCase{"OwnBalls5", &L::Achievement5Balls, GPGSIds::achievement_own_5_balls},
        ReportCase{"Score1000", &L::Achievement1000, GPGSIds::achievement_score_1000},
        ReportCase{"Play100", &L::Achievement100Games, GPGSIds::achievement_play_100_games},
        ReportCase{"AllBalls", &L::AchievementAllBalls, GPGSIds::achievement_own_all_balls},
        ReportCase{"Exactly50", &L::AchievementExactly50, GPGSIds::achievement_score_exactly_50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GamesIdsTest, EveryIdentifierIsDistinct) {
  std::set<std::string> ids = {
      GPGSIds::leaderboard_tarnwick__high_score, GPGSIds::achievement_score_50,
      GPGSIds::achievement_play_20_games,        GPGSIds::achievement_score_100,
      GPGSIds::achievement_collect_200_gems,     GPGSIds::achievement_score_500,
      GPGSIds::achievement_play_50_games,        GPGSIds::achievement_own_5_balls,
      GPGSIds::achievement_score_1000,           GPGSIds::achievement_play_100_games,
      GPGSIds::achievement_own_all_balls,        GPGSIds::achievement_score_exactly_50};
  // One leaderboard and eleven achievements. A set drops duplicates, so two constants with the
  // same value would give 11; a new identifier has to be added to the list and to this number.
  EXPECT_EQ(ids.size(), 12u);
}

}  // namespace
}  // namespace tw
