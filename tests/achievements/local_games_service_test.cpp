// The desktop games service: its sign-in, its database and its screens.
#include "platform/sdk/local_games_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sdk/games_screen.h"
#include "tests/platform/store_test_support.h"
#include "tests/run/run_test_support.h"

namespace tw::sdk {
namespace {

// Runs the desktop games service on simulated frames, with its database in a temporary directory.
// Opening the client opens the database, activation and sign-in follow, and then reports are
// written to it and screens are filled from it. Tests alter the settings first and touch the
// service afterwards, because it is built on first use. The last tests use the database without
// the service.
constexpr char kBoard[] = "board-high-score";
constexpr char kAchievement[] = "achievement-score-50";

class LocalGamesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    Build([](Engine&) {});
    settings.databaseFile = dir / "games.db";
    settings.signInDelaySeconds = 1.5;
    settings.leaderboards = {{kBoard, "HIGH SCORE"}};
    settings.achievements = {{kAchievement, "Score 50"}, {"achievement-play-20", "Play 20 games"}};
  }
  // After service.reset() the next call builds a new service over the same database file, which is
  // how a test plays a second launch.
  LocalGamesService& Service() {
    if (!service) service = std::make_unique<LocalGamesService>(engine, settings);
    return *service;
  }
  // The order is fixed: activating first throws, and so does signing in before activation.
  void SetUpClient() {
    Service().InitializeInstance({});
    Service().Activate();
  }
  void SignIn() {
    SetUpClient();
    Service().Authenticate(nullptr);
    // Ten frames more than the delay of 1.5 seconds needs, at about a hundredth of a second each.
    Frames(160);
    ASSERT_TRUE(Service().IsAuthenticated());
  }
  std::vector<GamesScreen*> Screens() const {
    std::vector<GamesScreen*> screens;
    // A screen that was closed or replaced may still be listed until it is really removed, so
    // marked ones do not count as open.
    for (const auto& o : engine.objects())
      if (auto* s = o->GetComponent<GamesScreen>(); s && !o->pendingDestroy) screens.push_back(s);
    return screens;
  }

  // Members are destroyed in reverse order, so the service goes before the directory that holds
  // its database.
  testing::TempDir dir;
  LocalGamesSettings settings;
  std::unique_ptr<LocalGamesService> service;
};

TEST_F(LocalGamesTest, SignsInByItselfAfterTheDelay) {
  SetUpClient();
  std::vector<bool> answers;
  Service().Authenticate([&](bool ok) { answers.push_back(ok); });
  // The sign-in has to finish between frame 149 and frame 151, on either side of 1.5 seconds.
  // Frame 150 itself is not tested, so rounding in the summed frame times cannot decide the
  // result.
  Frames(149);
  EXPECT_FALSE(Service().IsAuthenticated());
  EXPECT_TRUE(answers.empty());
  Frames(2);
  EXPECT_TRUE(Service().IsAuthenticated());
  EXPECT_EQ(answers, std::vector<bool>{true});
}

// 50 and 110 frames make 160, enough for the delay only if the load neither cancels the wait nor
// starts it again; a fresh wait would have had just 110 of about 150 frames.
TEST_F(LocalGamesTest, ASignInCompletesAcrossASceneLoad) {
  SetUpClient();
  Service().Authenticate(nullptr);
  Frames(50);
  engine.LoadSceneNow("Test");
  Frames(110);
  EXPECT_TRUE(Service().IsAuthenticated());
}

TEST_F(LocalGamesTest, FailsWhenToldTo) {
  settings.failSignIn = true;
  SetUpClient();
  std::vector<bool> answers;
  Service().Authenticate([&](bool ok) { answers.push_back(ok); });
  Frames(200);
  EXPECT_FALSE(Service().IsAuthenticated());
  // A failed sign-in still answers its callback, once, with false.
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(LocalGamesTest, AScriptCompletesTheSignInThatWaits) {
  settings.completeSignInByItself = false;
  SetUpClient();
  EXPECT_FALSE(Service().CompleteSignIn(true));  // none waits yet
  Service().Authenticate(nullptr);
  Service().Authenticate(nullptr);  // a second request joins the first
  // Over three times the delay, to show that time alone no longer completes the sign-in.
  Frames(500);
  EXPECT_TRUE(Service().signInPending());
  EXPECT_TRUE(Service().CompleteSignIn(true));
  EXPECT_TRUE(Service().IsAuthenticated());
  // The joined requests were one sign-in, so nothing is left waiting and the call returns false.
  EXPECT_FALSE(Service().CompleteSignIn(true));
}

TEST_F(LocalGamesTest, SetUpStepsOutOfOrderThrow) {
  EXPECT_THROW(Service().Activate(), std::logic_error);
  Service().InitializeInstance({});
  EXPECT_THROW(Service().Authenticate(nullptr), std::logic_error);
}

TEST_F(LocalGamesTest, ReportsOfASignedOutPlayerAreRefused) {
  SetUpClient();
  std::vector<bool> answers;
  Service().ReportScore(245, kBoard, [&](bool ok) { answers.push_back(ok); });
  Service().ReportProgress(kAchievement, 100, [&](bool ok) { answers.push_back(ok); });
  // No frames have run, so a refusal is answered inside the report call itself.
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_TRUE(Service().database()->TopScores(kBoard, 10).empty());
  EXPECT_EQ(Service().database()->Progress(kAchievement), 0);
}

// The player is signed in, so only the unknown identifiers can be the reason for the refusal.
TEST_F(LocalGamesTest, ReportsForIdentifiersTheServiceDoesNotKnowAreRefused) {
  SignIn();
  std::vector<bool> answers;
  Service().ReportScore(245, "no-such-board", [&](bool ok) { answers.push_back(ok); });
  Service().ReportProgress("no-such-achievement", 100, [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(LocalGamesTest, TheLeaderboardKeepsThePlayersBestAcrossLaunches) {
  SignIn();
  // 120 and 299 each follow a better score and must not replace it, while 300 must replace 245.
  // One row for the player is left, holding 300.
  for (long long score : {245, 120, 300, 299}) Service().ReportScore(score, kBoard, nullptr);
  service.reset();
  SetUpClient();
  auto top = Service().database()->TopScores(kBoard, 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].player, "You");
  EXPECT_EQ(top[0].score, 300);
}

TEST_F(LocalGamesTest, ProgressKeepsTheHighestReportWithinAHundredPercent) {
  SignIn();
  // 150 is cut to 100 when stored, and the later 40 does not lower it.
  Service().ReportProgress(kAchievement, 150, nullptr);
  Service().ReportProgress(kAchievement, 40, nullptr);
  EXPECT_EQ(Service().database()->Progress(kAchievement), 100);
}

TEST_F(LocalGamesTest, TheScreensShowTheStoredStateAndReplaceEachOther) {
  SignIn();
  Service().ReportScore(245, kBoard, nullptr);
  Service().ReportProgress(kAchievement, 100, nullptr);
  Service().ShowLeaderboardUI();
  ASSERT_EQ(Screens().size(), 1u);
  GamesScreen* board = Screens()[0];
  EXPECT_EQ(board->title->text, "LEADERBOARDS");
  ASSERT_EQ(board->rows.size(), 2u);
  EXPECT_EQ(board->rows[0]->text, "HIGH SCORE");
  EXPECT_EQ(board->rows[1]->text, "   1.  You   245");

  Service().ShowAchievementsUI();
  // No frame has passed since the second screen opened, so the first must be marked for removal at
  // once. Its pointer, board, is not used after this.
  ASSERT_EQ(Screens().size(), 1u);
  GamesScreen* list = Screens()[0];
  EXPECT_EQ(list->title->text, "ACHIEVEMENTS");
  // The summary and one row for each configured achievement; the one never reported is listed too,
  // as locked.
  ASSERT_EQ(list->rows.size(), 3u);
  EXPECT_EQ(list->rows[0]->text, "1 of 2 unlocked");
  EXPECT_EQ(list->rows[1]->text, "Score 50   UNLOCKED");
  EXPECT_EQ(list->rows[2]->text, "Play 20 games   LOCKED");

  list->close->Press();
  Frames(1);
  EXPECT_TRUE(Screens().empty());
}

// The leaderboard's columns are named once, over its first entry, each over its own column; a
// board without entries has no headings. The rows read as they always have.
TEST_F(LocalGamesTest, TheLeaderboardsColumnsAreHeadedOverItsFirstEntry) {
  // Treats an object awaiting removal as absent, so headings left by a replaced screen are not
  // taken for current ones.
  auto find = [&](const std::string& name) -> Text* {
    GameObject* o = engine.FindAny(name);
    return o && !o->pendingDestroy ? o->GetComponent<Text>() : nullptr;
  };
  OpenLeaderboardList(engine, {{"HIGH SCORE"}, {"   No scores yet"}});
  EXPECT_EQ(find("GamesScreenRankHeading"), nullptr) << "headings over no entries";

  OpenLeaderboardList(
      engine,
      {{"HIGH SCORE"}, EntryLine(1, "Bo", 900), EntryLine(2, "Ann", 300), {"Your rank: 2 of 2"}});
  Frames(1);
  ASSERT_EQ(Screens().size(), 1u);
  std::vector<std::string> rows;
  for (const Text* row : Screens()[0]->rows) rows.push_back(row->text);
  EXPECT_EQ(rows, (std::vector<std::string>{"HIGH SCORE", "   1.  Bo   900", "   2.  Ann   300",
                                            "Your rank: 2 of 2"}));
  const Rect card = Screens()[0]->rows[1]->rect;
  // Row 0 is the board's title and row 1 the first entry. y grows downwards, so this asks for at
  // least 40 units between the title's lower edge and the entry.
  EXPECT_GE(card.y, Screens()[0]->rows[0]->rect.y + Screens()[0]->rows[0]->rect.h + 40)
      << "no room for the headings between the board's title and its first entry";
  // Starts at 2 because the gap between rows 0 and 1 has just been checked against a stricter
  // limit.
  for (size_t i = 2; i < rows.size(); ++i) {
    const Rect& above = Screens()[0]->rows[i - 1]->rect;
    EXPECT_GE(Screens()[0]->rows[i]->rect.y, above.y + above.h) << rows[i] << " overlaps";
  }
  const std::pair<const char*, const char*> kColumns[] = {
      {"GamesScreenRankHeading", "GamesScreenRow1Rank"},
      {"GamesScreenPlayerHeading", "GamesScreenRow1Player"},
      {"GamesScreenScoreHeading", "GamesScreenRow1Score"}};
  const char* kNames[] = {"RANK", "PLAYER", "SCORE"};
  for (size_t i = 0; i < 3; ++i) {
    const Text* heading = find(kColumns[i].first);
    const Text* cell = find(kColumns[i].second);
    ASSERT_TRUE(heading && cell) << kColumns[i].first;
    EXPECT_EQ(heading->text, kNames[i]);
    // With the next check this holds the heading in the gap: its lower edge no further down than
    // the entry's top, its top no higher than the title's lower edge.
    EXPECT_LE(heading->rect.y + heading->rect.h, card.y)
        << heading->text << " is not over the entry";
    EXPECT_GE(heading->rect.y, Screens()[0]->rows[0]->rect.y + Screens()[0]->rows[0]->rect.h)
        << heading->text << " is over the board's title";
    EXPECT_EQ(heading->rect.x, cell->rect.x) << heading->text << " is not over its column";
    EXPECT_EQ(heading->rect.w, cell->rect.w) << heading->text << " is not over its column";
    EXPECT_EQ(heading->centered, cell->centered)
        << heading->text << " is aligned unlike its column";
  }
}

TEST_F(LocalGamesTest, NoScreenOpensForASignedOutPlayer) {
  SetUpClient();
  Service().ShowLeaderboardUI();
  Service().ShowAchievementsUI();
  EXPECT_TRUE(Screens().empty());
}

TEST_F(LocalGamesTest, AFileThatIsNoDatabaseIsNamedAndLeftAsItIs) {
  {
    // The inner block closes the stream, so the text is on disk before its bytes are read for
    // comparison.
    std::ofstream out(settings.databaseFile);
    out << "these are not the scores you are looking for\n";
  }
  std::string before = testing::ReadBytes(settings.databaseFile);
  try {
    Service().InitializeInstance({});
    FAIL() << "a text file was taken for the database";
  } catch (const GamesDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(settings.databaseFile.string()), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(testing::ReadBytes(settings.databaseFile), before);
  EXPECT_EQ(Service().database(), nullptr);
}

TEST(GamesDatabaseTest, NamesWithQuotesAreStoredAsTheyAre) {
  testing::TempDir dir;
  GamesDatabase db(dir / "games.db");
  // Pasted into an SQL statement, this name would end the string and drop the table. The later
  // submit and both lookups succeed only if it is handled as plain data.
  const std::string board = "board'); DROP TABLE leaderboard_scores; --";
  db.SubmitScore(board, "O'Brien", 12);
  db.SubmitScore("plain", "Ann", 5);
  ASSERT_EQ(db.TopScores(board, 10).size(), 1u);
  EXPECT_EQ(db.TopScores(board, 10)[0].player, "O'Brien");
  EXPECT_EQ(db.TopScores("plain", 10)[0].score, 5);
}

// Cid is submitted first but comes third, so the order is by score; Dan's 10 falls outside the
// limit of 3. Ann and Bea tie at 50 and must come out in that order, which is the order both of
// submission and of name.
TEST(GamesDatabaseTest, TopScoresAreBestFirstAndLimited) {
  testing::TempDir dir;
  GamesDatabase db(dir / "games.db");
  db.SubmitScore("b", "Cid", 30);
  db.SubmitScore("b", "Ann", 50);
  db.SubmitScore("b", "Bea", 50);
  db.SubmitScore("b", "Dan", 10);
  auto top = db.TopScores("b", 3);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].player, "Ann");
  EXPECT_EQ(top[1].player, "Bea");
  EXPECT_EQ(top[2].player, "Cid");
}

}  // namespace
}  // namespace tw::sdk
