// The final score, the best score and the results panel's lines.
#include <gtest/gtest.h>

#include <string>

#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "tests/param_names.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

struct RoundingCase {
  float score;
  std::string label;  // the running label
  // C++ reserves this word only in certain positions, so it is a valid field name.
  int final;          // the results panel's score
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << "score " << c.score; }

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

// The two roundings part only at halves above an even number: 12.5 gives the label 13 but the
// final score 12, while 13.5 gives 14 for both.
TEST_P(RoundingTest, FinalScoreRoundsHalvesToEvenAndTheLabelAwayFromZero) {
  EXPECT_EQ(RunningScoreText(GetParam().score), GetParam().label);
  EXPECT_EQ(FinalScore(GetParam().score), GetParam().final);
}

// Halves are exact in a float, so these rows test real ties. The rows 12.4 and 12.6 show that
// other values round the same way in both places.
INSTANTIATE_TEST_SUITE_P(
    Scores, RoundingTest,
    ::testing::Values(RoundingCase{0, "0", 0}, RoundingCase{0.5f, "1", 0},
                      RoundingCase{1.5f, "2", 2}, RoundingCase{2.5f, "3", 2},
                      RoundingCase{12.4f, "12", 12}, RoundingCase{12.5f, "13", 12},
                      RoundingCase{12.6f, "13", 13}, RoundingCase{13.5f, "14", 14},
                      RoundingCase{99.5f, "100", 100}),
    [](const auto& info) { return "score_" + testing::NameOf(info.param.score); });

// The engine is filled directly, without a registered scene. Only the panel's two lines are wired
// here; the test of the running labels adds its own.
class ResultsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    GameObject& manager = engine.CreateObject("GameManager");
    controller_ = &manager.AddComponent<mechanics>();
    controller_->scoretext = &engine.CreateObject("ScoreLine").AddComponent<Text>();
    controller_->highscoretext = &engine.CreateObject("BestLine").AddComponent<Text>();
  }
  // What a crash does with the run's score.
  void EndRun(float score) {
    controller_->Scr = score;
    // The best score is stored before the panel is filled, so with 20 stored and a score of 21 the
    // panel reads BEST : 21.
    controller_->HighScore();
    controller_->Scorepanel();
  }

  mechanics* controller_ = nullptr;
};

// The running score and the balance are formatted again only when they change, yet each frame
// leaves the labels showing them, even after something else wrote over a label.
TEST_F(ResultsTest, RunningLabelsFollowTheirValuesEveryFrame) {
  Text& score = engine.CreateObject("Score").AddComponent<Text>();
  Text& balance = engine.CreateObject("Balance").AddComponent<Text>();
  controller_->score = &score;
  controller_->gmmoney = &balance;
  Frames(1);  // the start phase writes the first-run values
  // The balance is set only after that first frame, so the first-run values cannot replace it.
  prefs.SetInt(keys::kMoney, 41);
  controller_->Scr = 12.4f;
  Frames(1);
  EXPECT_EQ(score.text, "12");
  EXPECT_EQ(balance.text, "41");

  prefs.SetInt(keys::kMoney, 42);
  controller_->Scr = 12.6f;
  Frames(1);
  EXPECT_EQ(score.text, "13");
  EXPECT_EQ(balance.text, "42");

  // Neither value changes here, so a label refreshed only on a change would keep the foreign text
  // and fail.
  score.text = "written over";
  balance.text = "";
  Frames(1);
  EXPECT_EQ(score.text, "13");
  EXPECT_EQ(balance.text, "42");
}

struct PanelCase {
  // The best score stored before the run; bestAfter is what the store must hold once the run has
  // ended.
  int best;
  float score;
  std::string scoreLine, bestLine;
  int bestAfter;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
  *os << "best " << c.best << ", score " << c.score;
}

class PanelTest : public ResultsTest, public ::testing::WithParamInterface<PanelCase> {};

// The star goes by the rounded score, and equality is enough: 12.5 rounds to 12 and so matches a
// best of 12, while 13.5 becomes 14 and replaces it.
TEST_P(PanelTest, MarksAScoreThatReachesTheBest) {
  prefs.SetInt(keys::kHighScore, GetParam().best);
  EndRun(GetParam().score);
  EXPECT_EQ(controller_->scoretext->text, GetParam().scoreLine);
  EXPECT_EQ(controller_->highscoretext->text, GetParam().bestLine);
  EXPECT_EQ(prefs.GetInt(keys::kHighScore), GetParam().bestAfter);
}

INSTANTIATE_TEST_SUITE_P(Scores, PanelTest,
                         ::testing::Values(PanelCase{20, 19, "SCORE : 19", "BEST : 20", 20},
                                           PanelCase{20, 20, "SCORE : 20 *", "BEST : 20", 20},
                                           PanelCase{20, 21, "SCORE : 21 *", "BEST : 21", 21},
                                           PanelCase{12, 12.5f, "SCORE : 12 *", "BEST : 12", 12},
                                           PanelCase{12, 13.5f, "SCORE : 14 *", "BEST : 14", 14},
                                           PanelCase{0, 0, "SCORE : 0 *", "BEST : 0", 0}),
                         [](const auto& info) {
                           // Both values go into the name, since rows share a best score and test
                           // names within a suite must be unique.
                           return "best_" + testing::NameOf(info.param.best) + "_score_" +
                                  testing::NameOf(info.param.score);
                         });

TEST_F(ResultsTest, EveryCallAddsTheScoreToTheTotal) {
  prefs.SetInt(keys::kTotalScore, 100);
  controller_->Scr = 13.5f;
  controller_->HighScore();
  // The rounded score is what gets added: 13.5 counts as 14, so 100 becomes 114 and a second call
  // makes it 128. Callers must therefore call HighScore once per run, although the best score
  // itself stays at 14.
  EXPECT_EQ(prefs.GetInt(keys::kTotalScore), 114);
  controller_->HighScore();
  EXPECT_EQ(prefs.GetInt(keys::kTotalScore), 128);
  EXPECT_EQ(prefs.GetInt(keys::kHighScore), 14);
}

}  // namespace
}  // namespace tw
