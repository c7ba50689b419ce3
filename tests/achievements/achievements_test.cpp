// The achievement tracker: unlock tests, the pop-up, the list, the badge, the bar, the
// statistics and collecting rewards.
#include "achievements/achievements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "achievements/gpgs_ids.h"
#include "achievements/leaderboard_vavaz.h"
#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "scenes/run_end.h"
#include "tests/achievements/games_test_support.h"
#include "tests/param_names.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

// In the order of ScoreUnlockCase::states, since the test compares the two lists position by
// position.
const std::vector<const IntKey*> kScoreKeys = {&keys::kAchS50, &keys::kAchS100, &keys::kAchS500,
                                               &keys::kAchS1000};

// A results panel with the tracker's widgets, a run controller, the bridge and the bar.
class TrackerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    services.games = &games;
    services.analytics = &analytics;
    Build([this](Engine& e) {
      GameObject& manager = e.CreateObject("GameManager");
      controller = &manager.AddComponent<mechanics>();
      scenes::ConnectScoreKeeping(e, *controller);  // as both scenes wire it
      manager.AddComponent<LeaderboardVavaz>();
      tracker = &manager.AddComponent<Achievements>();
      tracker->GameOver = &e.CreateObject("ResultsPanel");
      tracker->GameOver->SetActive(false);
      tracker->PopUp = &e.CreateObject("PopUp");
      tracker->PopUp->SetActive(false);
      tracker->AchievementName = &e.CreateObject("AchievementName").AddComponent<Text>();
      tracker->Panel = &e.CreateObject("List");
      tracker->Panel->SetActive(false);
      tracker->Panel2 = &e.CreateObject("Statistics");
      tracker->Panel2->SetActive(false);
      tracker->AchCnt = &e.CreateObject("Count").AddComponent<Text>();
      tracker->PendingUI = &e.CreateObject("Badge");
      tracker->PendingUI->SetActive(false);
      tracker->PendingRewardsText = &e.CreateObject("BadgeText").AddComponent<Text>();
      // Rows follow AchievementTable's order, so a test can index them with the kAchieve
      // constants. Each button starts unusable, so a usable one shows that the tracker armed it.
      for (size_t i = 0; i < kAchievementCount; ++i) {
        tracker->Check.push_back(&e.CreateObject("Check"));
        tracker->Check.back()->SetActive(false);
        tracker->Gems.push_back(&e.CreateObject("Gem"));
        Button& collect = e.CreateObject("Collect").AddComponent<Button>();
        collect.interactable = false;
        auto handler = AchievementTable()[i].collect;
        // The handler captures the tracker built alongside the button by value, so it does not
        // depend on where the fixture's member points later.
        Achievements* t = tracker;
        collect.onClick = [t, handler] { (t->*handler)(); };
        tracker->Collect.push_back(&collect);
      }
      for (int i = 0; i < 4; ++i)
        tracker->stat.push_back(&e.CreateObject("Stat").AddComponent<Text>());
      GameObject& bar = e.CreateObject("Bar");
      fill = &bar.AddComponent<Image>();
      // No test expects one half, so a bar that was never updated fails the comparison.
      fill->fillAmount = 0.5f;
      bar.AddComponent<AchieveProgressBar>();
    });
  }

  // What the game over does for the tracker: the results panel shows, one frame passes.
  void EndRunAt(float score) {
    // HighScore is not called here; tests of the best score or the exact-50 flag call it
    // themselves. The score is set before the panel shows because the tracker evaluates in the
    // frame that follows.
    controller->Scr = score;
    tracker->GameOver->SetActive(true);
    Frames(1);
  }
  int State(IntKey key) const { return prefs.GetInt(key); }

  testing::RecordingGames games;
  testing::EventNames analytics;
  mechanics* controller = nullptr;
  Achievements* tracker = nullptr;
  Image* fill = nullptr;
};

// ---- the score test ----

struct RoundingCase {
  float score;
  int tested;
};

class ScoreRoundingTest : public ::testing::TestWithParam<RoundingCase> {};

// Ties go to the even side: 49.5 and 50.5 both become 50, while 99.5 and 100.5 both become 100.
// Infinities, NaN and 3e9, which is above the int maximum of 2147483647, become the lowest int and
// so cannot reach a score threshold.
TEST_P(ScoreRoundingTest, HalvesGoToTheEvenNeighbourAndOutOfRangeGoesLowest) {
  EXPECT_EQ(AchievementScore(GetParam().score), GetParam().tested);
}

constexpr int kLowest = std::numeric_limits<int>::min();
INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreRoundingTest,
    ::testing::Values(RoundingCase{49.4f, 49}, RoundingCase{49.5f, 50}, RoundingCase{50.5f, 50},
                      RoundingCase{99.5f, 100}, RoundingCase{100.5f, 100},
                      RoundingCase{999.5f, 1000}, RoundingCase{-0.5f, 0},
                      RoundingCase{std::numeric_limits<float>::infinity(), kLowest},
                      RoundingCase{-std::numeric_limits<float>::infinity(), kLowest},
                      RoundingCase{std::nanf(""), kLowest}, RoundingCase{3e9f, kLowest}),
    [](const auto& info) { return "score_" + testing::NameOf(info.param.score); });

struct ScoreUnlockCase {
  float score;
  std::vector<int> states;  // S50, S100, S500, S1000
};

class ScoreUnlockTest : public TrackerTest,
                        public ::testing::WithParamInterface<ScoreUnlockCase> {};

// The score is rounded before it is compared: 499.4 becomes 499 and leaves the 500 row locked,
// while 999.5 becomes 1000 and opens all four. Infinity becomes the lowest int and opens none.
TEST_P(ScoreUnlockTest, UnlocksEveryThresholdTheRoundedScoreReaches) {
  EndRunAt(GetParam().score);
  std::vector<int> states;
  for (const IntKey* key : kScoreKeys) states.push_back(State(*key));
  EXPECT_EQ(states, GetParam().states);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreUnlockTest,
    ::testing::Values(ScoreUnlockCase{49.4f, {0, 0, 0, 0}}, ScoreUnlockCase{49.5f, {1, 0, 0, 0}},
                      ScoreUnlockCase{100.5f, {1, 1, 0, 0}}, ScoreUnlockCase{499.4f, {1, 1, 0, 0}},
                      ScoreUnlockCase{999.5f, {1, 1, 1, 1}},
                      ScoreUnlockCase{std::numeric_limits<float>::infinity(), {0, 0, 0, 0}}),
    [](const auto& info) { return "score_" + testing::NameOf(info.param.score); });

TEST_F(TrackerTest, AFirstRunAtAThousandUnlocksFourInOneEvaluation) {
  // Lets the scene's start-up work run first, so the routine count taken below is not disturbed by
  // it.
  Frames(1);
  controller->Scr = 1000;
  tracker->GameOver->SetActive(true);
  size_t routinesBefore = engine.runningRoutines();
  // Called directly instead of passing a frame, so one evaluation is measured and no frame can end
  // a routine before the count.
  tracker->Achieve();
  EXPECT_EQ(prefs.GetInt(keys::kAchieveCount), 4);
  EXPECT_EQ(engine.runningRoutines(), routinesBefore + 4);
  EXPECT_TRUE(tracker->PopUp->activeSelf());
  // All four unlocks share one label, and the last one, for 1000, is what stays.
  EXPECT_EQ(tracker->AchievementName->text, "SCORE 1000 - COLLECT REWARD");
}

TEST_F(TrackerTest, EvaluatesOnlyWhileTheResultsPanelItselfIsShown) {
  controller->Scr = 1000;
  Frames(3);
  EXPECT_EQ(State(keys::kAchS50), 0);
  EXPECT_FALSE(tracker->PopUp->activeSelf());
  // Its own flag counts, not its parents'.
  GameObject& hiddenParent = engine.CreateObject("Hidden");
  hiddenParent.SetActive(false);
  tracker->GameOver->SetParent(&hiddenParent);
  tracker->GameOver->SetActive(true);
  Frames(1);
  EXPECT_EQ(State(keys::kAchS50), 1);
}

TEST_F(TrackerTest, AnUnlockedOrCollectedAchievementIsNotTestedAgain) {
  prefs.SetInt(keys::kAchS50, 2);
  prefs.SetInt(keys::kAchS100, 1);
  prefs.SetInt(keys::kAchieveCount, 2);
  // 150 reaches both thresholds. Testing them again would turn the collected 2 back into a waiting
  // 1, which could be paid a second time, and would raise the count above 2.
  EndRunAt(150);
  EXPECT_EQ(State(keys::kAchS50), 2);
  EXPECT_EQ(State(keys::kAchS100), 1);
  EXPECT_EQ(prefs.GetInt(keys::kAchieveCount), 2);
  EXPECT_FALSE(tracker->PopUp->activeSelf());
}

// An unlock in the frame its scene is left shows its pop-up in the scene that follows, once: the
// scene after that opens without it.
TEST_F(TrackerTest, AnUnlockAsTheSceneIsLeftShowsInTheNextSceneOnly) {
  Frames(1);
  engine.LoadScene("Test");  // as PLAY AGAIN asks, in the frame the run is evaluated
  // The load is already requested when this frame runs, yet the run must still be evaluated before
  // the scene goes.
  EndRunAt(60);
  ASSERT_EQ(State(keys::kAchS50), 1);
  Frames(1);  // the next scene's tracker starts
  // The pop-up is built hidden, so a visible one here shows that the unlock was carried over from
  // the scene before.
  EXPECT_TRUE(tracker->PopUp->activeSelf());
  EXPECT_EQ(tracker->AchievementName->text, "SCORE 50 - COLLECT REWARD");

  // The stored state of the 50 row is still 1, so the pop-up must not be derived from it; the
  // carried unlock has to be used up by the first showing.
  engine.LoadScene("Test");
  Frames(2);
  EXPECT_FALSE(tracker->PopUp->activeSelf()) << "the pop-up came back at a later load";
}

// ---- lifetime counters ----

struct CounterCase {
  const IntKey* counter;
  int value;
  std::vector<std::pair<const IntKey*, int>> states;
};

class CounterUnlockTest : public TrackerTest, public ::testing::WithParamInterface<CounterCase> {};

// The counter is tested for at least the threshold, not for equality: 19 plays leave the 20-play
// row locked, 20 and 23 unlock it, and 7 balls open the 5-ball row but not the 8-ball one.
TEST_P(CounterUnlockTest, UnlocksOnceTheCounterHasReachedTheThreshold) {
  prefs.SetInt(*GetParam().counter, GetParam().value);
  // A score of 0 keeps the score rows out of the way.
  EndRunAt(0);
  for (const auto& [key, state] : GetParam().states) EXPECT_EQ(State(*key), state) << key->name;
}

INSTANTIATE_TEST_SUITE_P(
    Counters, CounterUnlockTest,
    ::testing::Values(
        CounterCase{&keys::kPlayCount, 19, {{&keys::kAchPlay20, 0}}},
        CounterCase{&keys::kPlayCount, 20, {{&keys::kAchPlay20, 1}, {&keys::kAchPlay50, 0}}},
        // Passed 20 without a game over at that run: still earned.
        CounterCase{&keys::kPlayCount, 23, {{&keys::kAchPlay20, 1}, {&keys::kAchPlay50, 0}}},
        CounterCase{&keys::kPlayCount,
                    100,
                    {{&keys::kAchPlay20, 1}, {&keys::kAchPlay50, 1}, {&keys::kAchPlay100, 1}}},
        CounterCase{&keys::kGems, 199, {{&keys::kAchGems200, 0}}},
        CounterCase{&keys::kGems, 200, {{&keys::kAchGems200, 1}}},
        CounterCase{&keys::kBallCount, 4, {{&keys::kAch5Balls, 0}}},
        CounterCase{&keys::kBallCount, 7, {{&keys::kAch5Balls, 1}, {&keys::kAch8Balls, 0}}},
        CounterCase{&keys::kBallCount, 8, {{&keys::kAch5Balls, 1}, {&keys::kAch8Balls, 1}}}),
    [](const auto& info) {
      // Several cases share a counter, so the value is added to keep the test names unique, as
      // GoogleTest requires.
      return testing::NameOf(std::string(info.param.counter->name) + " " +
                             std::to_string(info.param.value));
    });

// ---- exactly 50 ----

TEST_F(TrackerTest, FiftyAtTheFirstCrashStillCountsAfterAContinueToAnotherScore) {
  Frames(1);
  controller->Scr = 50;
  controller->HighScore();  // the first crash, while the continue offer is up
  Frames(1);
  // The first crash was at 50, but the results panel is still hidden, so nothing has been
  // evaluated.
  EXPECT_EQ(State(keys::kAchExact50), 0);
  controller->Scr = 80;
  // This second call, at 80, must not clear the flag that the call at 50 set.
  controller->HighScore();  // the final game over
  EndRunAt(80);
  EXPECT_EQ(State(keys::kAchExact50), 1);
  // 80 also opens the plain 50 row; the exact-50 row is announced after it and keeps the label.
  EXPECT_EQ(tracker->AchievementName->text, "SCORE EXACT 50 - COLLECT REWARD");
}

struct FiftyCase {
  float score;
  bool is50;
};

class ExactlyFiftyTest : public TrackerTest, public ::testing::WithParamInterface<FiftyCase> {};

// HighScore alone must set the flag, with no frame passed. The rounded score counts, so 49.5 and
// 50.5 are taken as 50 while 49.4 becomes 49 and is not.
TEST_P(ExactlyFiftyTest, TheResultsSetTheFlagForAFinalScoreOfFifty) {
  controller->Scr = GetParam().score;
  controller->HighScore();
  EXPECT_EQ(tracker->Is50, GetParam().is50);
}

INSTANTIATE_TEST_SUITE_P(Scores, ExactlyFiftyTest,
                         ::testing::Values(FiftyCase{49.4f, false}, FiftyCase{49.5f, true},
                                           FiftyCase{50, true}, FiftyCase{50.5f, true},
                                           FiftyCase{51, false}),
                         [](const auto& info) {
                           return "score_" + testing::NameOf(info.param.score);
                         });

// ---- collecting ----

struct CollectCase {
  void (Achievements::*handler)();
  const IntKey* key;
  int reward;
  const char* reportedId;
  const char* event;
};

class CollectTest : public TrackerTest, public ::testing::WithParamInterface<CollectCase> {};

TEST_P(CollectTest, PaysOnceReportsTheUnlockAndItsEvent) {
  const CollectCase& c = GetParam();
  prefs.SetInt(*c.key, Achievements::kRewardWaiting);
  // A balance that is not zero shows that the reward is added to it: a reward of 50 must give 60.
  prefs.SetInt(keys::kMoney, 10);
  (tracker->*c.handler)();
  EXPECT_EQ(State(*c.key), Achievements::kCollected);
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 10 + c.reward);
  // Signed out: the unlock is handed to the service all the same.
  EXPECT_EQ(games.calls,
            std::vector<std::string>{std::string("progress ") + c.reportedId + " 100"});
  EXPECT_EQ(analytics.names, std::vector<std::string>{std::string(c.event) + " Times 1"});

  (tracker->*c.handler)();
  // The second call finds the row collected, so the money, the service calls and the events must
  // all stay as they were.
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 10 + c.reward);
  EXPECT_EQ(games.calls.size(), 1u);
  EXPECT_EQ(analytics.names.size(), 1u);
}

using A = Achievements;
// One entry for each of the eleven achievements, tying a handler to its own key, reward, service
// id and event, so a mix-up between rows fails. Four pay 50, three pay 100 and four pay 500. The
// event also serves as the test name, so it must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, CollectTest,
    ::testing::Values(
        CollectCase{&A::S50, &keys::kAchS50, 50, GPGSIds::achievement_score_50, "Score50"},
        CollectCase{&A::P20, &keys::kAchPlay20, 50, GPGSIds::achievement_play_20_games, "Play20"},
        CollectCase{&A::S100, &keys::kAchS100, 50, GPGSIds::achievement_score_100, "Score100"},
        CollectCase{&A::G200, &keys::kAchGems200, 50, GPGSIds::achievement_collect_200_gems,
                    "Gems200"},
        CollectCase{&A::S500, &keys::kAchS500, 100, GPGSIds::achievement_score_500, "Score500"},
        CollectCase{&A::P50, &keys::kAchPlay50, 100, GPGSIds::achievement_play_50_games, "Play50"},
        CollectCase{&A::B5, &keys::kAch5Balls, 100, GPGSIds::achievement_own_5_balls, "OwnBalls5"},
        CollectCase{&A::S1000, &keys::kAchS1000, 500, GPGSIds::achievement_score_1000, "Score1000"},
        CollectCase{&A::P100, &keys::kAchPlay100, 500, GPGSIds::achievement_play_100_games,
                    "Play100"},
        CollectCase{&A::ALLBALLS, &keys::kAch8Balls, 500, GPGSIds::achievement_own_all_balls,
                    "AllBalls"},
        CollectCase{&A::EX50, &keys::kAchExact50, 500, GPGSIds::achievement_score_exactly_50,
                    "Exact50Score"}),
    [](const auto& info) { return std::string(info.param.event); });

TEST_F(TrackerTest, ALockedAchievementPaysNothing) {
  prefs.SetInt(keys::kMoney, 10);
  // Nothing is stored for this row, so its state reads 0. The handler must refuse by itself, since
  // this call does not go through the button.
  tracker->S1000();
  EXPECT_EQ(State(keys::kAchS1000), 0);
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 10);
  EXPECT_TRUE(games.calls.empty());
  EXPECT_TRUE(analytics.names.empty());
}

TEST_F(TrackerTest, AButtonLeftUsableByAMissedRefreshPaysOnlyOnce) {
  prefs.SetInt(keys::kAchS500, 1);
  prefs.SetInt(keys::kMoney, 0);
  tracker->Checkit();
  Button* button = tracker->Collect[kAchieveS500];
  ASSERT_TRUE(button->interactable);
  // The list is open without the results panel, so nothing refreshes it between the presses.
  button->Press();
  button->Press();
  // 100 and not 200: the stored state, which the first press moved to collected, stops the second
  // payment, not the button.
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 100);
  EXPECT_EQ(games.calls.size(), 1u);
}

// ---- the list ----

TEST_F(TrackerTest, TheListArmsWaitingRewardsMarksCollectedOnesAndLeavesLockedOnes) {
  // Three rows in three states: 50 waits to be collected, the 20-play row is collected and 100
  // stays locked with no stored value.
  prefs.SetInt(keys::kAchS50, 1);
  prefs.SetInt(keys::kAchPlay20, 2);
  prefs.SetInt(keys::kAchieveCount, 2);
  Button* locked = tracker->Collect[kAchieveS100];
  locked->interactable = true;  // whatever the scene gave a locked row stays
  std::string waitingLabel = tracker->Collect[kAchieveS50]->label;

  tracker->Checkit();

  EXPECT_EQ(tracker->AchCnt->text, "2/11");
  EXPECT_TRUE(tracker->Collect[kAchieveS50]->interactable);
  EXPECT_FALSE(tracker->Check[kAchieveS50]->activeSelf());
  Button* collected = tracker->Collect[kAchievePlay20];
  EXPECT_FALSE(collected->interactable);
  EXPECT_EQ(collected->label, "COLLECTED");
  EXPECT_EQ(tracker->Collect[kAchieveS50]->label, waitingLabel);
  EXPECT_TRUE(tracker->Check[kAchievePlay20]->activeSelf());
  EXPECT_FALSE(tracker->Gems[kAchievePlay20]->activeSelf());
  EXPECT_TRUE(locked->interactable);
  // Only the collected row swaps its gem for the check mark.
  EXPECT_TRUE(tracker->Gems[kAchieveS100]->activeSelf());
}

TEST_F(TrackerTest, TheListAndStatisticsFollowTheStoreWhileTheResultsAreShown) {
  EndRunAt(0);
  prefs.SetInt(keys::kAchGems200, 1);
  prefs.SetInt(keys::kGems, 12);
  // No refresh is called by hand; the frame must do it because the panel is shown. The 12 gems are
  // far below 200, so the usable button comes from the stored state and not from a new test of the
  // counter.
  Frames(1);
  EXPECT_TRUE(tracker->Collect[kAchieveGems200]->interactable);
  EXPECT_EQ(tracker->stat[2]->text, "12");
}

// ---- badge, bar and statistics ----

TEST_F(TrackerTest, TheBadgeCountsWaitingRewardsASecondLater) {
  Frames(1);
  prefs.SetInt(keys::kAchS50, 1);
  prefs.SetInt(keys::kAchPlay100, 1);
  prefs.SetInt(keys::kAchS100, 2);
  prefs.SetInt(keys::kAchieveCount, 3);
  tracker->PendingRewards();
  // 99 frames stop just short of the one-second wait and two more pass it, so the test does not
  // hang on the exact frame.
  Frames(99);
  EXPECT_FALSE(tracker->PendingUI->activeSelf());
  EXPECT_EQ(tracker->PendingRewardsCount, 0);
  Frames(2);
  EXPECT_TRUE(tracker->PendingUI->activeSelf());
  EXPECT_EQ(tracker->PendingRewardsCount, 2);
  EXPECT_EQ(tracker->PendingRewardsText->text, "2");
  // The bar counts unlocked rows, collected ones included, so it shows 3 of 11 while the badge
  // shows the 2 still waiting.
  EXPECT_FLOAT_EQ(fill->fillAmount, 3.0f / 11.0f);

  prefs.SetInt(keys::kAchS50, 2);
  prefs.SetInt(keys::kAchPlay100, 2);
  tracker->PendingRewards();
  Frames(101);
  EXPECT_FALSE(tracker->PendingUI->activeSelf());
  EXPECT_EQ(tracker->PendingRewardsText->text, "0");
}

struct BarCase {
  int unlocked;
  float fill;
};

class ProgressBarTest : public TrackerTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBarTest, FillsWithTheUnlockedShareWhenItStarts) {
  // Stored before the first frame, because the bar reads the count when it starts; 4 unlocked
  // fills 4/11, about 0.36.
  prefs.SetInt(keys::kAchieveCount, GetParam().unlocked);
  Frames(1);
  EXPECT_FLOAT_EQ(fill->fillAmount, GetParam().fill);
}

INSTANTIATE_TEST_SUITE_P(Counts, ProgressBarTest,
                         ::testing::Values(BarCase{0, 0}, BarCase{4, 4.0f / 11}, BarCase{11, 1}),
                         [](const auto& info) {
                           return testing::NameOf(info.param.unlocked) + "_unlocked";
                         });

struct StatsCase {
  int totalScore;
  std::string shown;
};

class StatisticsTest : public TrackerTest, public ::testing::WithParamInterface<StatsCase> {};

// Halving drops the fraction towards zero, so 7 shows 3 and -7 shows -3, where rounding down would
// give -4. The four texts are, in order, the total, the plays, the gems and the unlocked count.
TEST_P(StatisticsTest, ShowsHalfTheTotalScoreTruncatedAndTheCounters) {
  prefs.SetInt(keys::kTotalScore, GetParam().totalScore);
  prefs.SetInt(keys::kPlayCount, 9);
  prefs.SetInt(keys::kGems, 250);
  prefs.SetInt(keys::kAchieveCount, 0);
  tracker->SetStats();
  EXPECT_EQ(tracker->stat[0]->text, GetParam().shown);
  EXPECT_EQ(tracker->stat[1]->text, "9");
  EXPECT_EQ(tracker->stat[2]->text, "250");
  EXPECT_EQ(tracker->stat[3]->text, "0/11");
}

INSTANTIATE_TEST_SUITE_P(Totals, StatisticsTest,
                         ::testing::Values(StatsCase{7, "3"}, StatsCase{8, "4"}, StatsCase{0, "0"},
                                           StatsCase{-7, "-3"}),
                         [](const auto& info) {
                           return "total_" + testing::NameOf(info.param.totalScore);
                         });

TEST_F(TrackerTest, OpenAndStatsFlipTheirPanels) {
  tracker->Open();
  tracker->Stats();
  EXPECT_TRUE(tracker->Panel->activeSelf());
  EXPECT_TRUE(tracker->Panel2->activeSelf());
  tracker->Open();
  tracker->Stats();
  EXPECT_FALSE(tracker->Panel->activeSelf());
  EXPECT_FALSE(tracker->Panel2->activeSelf());
}

// ---- the best score goes to the leaderboard ----

struct BestCase {
  float score;
  std::vector<std::string> reported;
};

class LeaderboardReportTest : public TrackerTest, public ::testing::WithParamInterface<BestCase> {};

// The stored best is 100: 99 and an equal 100 report nothing, and 101 reports once. Comparing the
// whole list also catches any stray call to the service.
TEST_P(LeaderboardReportTest, OnlyANewBestIsReported) {
  games.signedIn = true;
  prefs.SetInt(keys::kHighScore, 100);
  controller->Scr = GetParam().score;
  controller->HighScore();
  EXPECT_EQ(games.calls, GetParam().reported);
}

// The expected call is spelled from the id constant: the word score, the board and the new best.
const std::string kBoard = GPGSIds::leaderboard_tarnwick__high_score;
INSTANTIATE_TEST_SUITE_P(Scores, LeaderboardReportTest,
                         ::testing::Values(BestCase{99, {}}, BestCase{100, {}},
                                           BestCase{101, {"score " + kBoard + " 101"}}),
                         [](const auto& info) {
                           return "score_" + testing::NameOf(info.param.score);
                         });

}  // namespace
}  // namespace tw
