// The SQLite store under many writers at once: changes that arrive together are committed
// together, yet each is answered on its own, one that is refused spoils none of the others, and
// all of them are in the file when the store is opened again.
#include "server/storage/sqlite_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "achievements/gpgs_ids.h"

namespace tw::server::testing {
namespace {

namespace fs = std::filesystem;

const std::string kBoard = GPGSIds::leaderboard_tarnwick__high_score;

std::string PlayerId(int n) {
  char id[17];
  std::snprintf(id, sizeof id, "%016x", 0x1000 + n);
  return id;
}

TEST(SqliteStoreTest, WritersAtOnceAreEachAnsweredTheirOwnAndAllIsKept) {
  fs::path folder = fs::temp_directory_path() / ("tw-sqlite-batch-" + std::to_string(getpid()));
  fs::remove_all(folder);
  constexpr int kWriters = 16, kReports = 40;
  auto finalScore = [](int w) { return w * 1000 + kReports; };
  {
    SqliteStore store(folder);
    // The first player's secret is taken before the writers start.
    ASSERT_TRUE(store.AddPlayer({PlayerId(0), "Player0", "token"}, "secret" + PlayerId(0)));
    std::atomic<int> wrongAnswers = 0, takenSecretsAccepted = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        std::string id = PlayerId(w);
        if (w > 0 && !store.AddPlayer({id, "Player" + std::to_string(w), "token"}, "secret" + id))
          ++wrongAnswers;
        // Every writer also tries the first one's secret: refused, inside someone's batch.
        if (w > 0 && store.AddPlayer({PlayerId(100 + w), "Thief", "t"}, "secret" + PlayerId(0)))
          ++takenSecretsAccepted;
        for (int k = 1; k <= kReports; ++k) {
          int score = w * 1000 + k;
          ScoreOutcome raised = store.SubmitScore({kBoard, id, score});
          if (!raised.improved || raised.best != score) ++wrongAnswers;
          ScoreOutcome lower = store.SubmitScore({kBoard, id, score - 500});
          if (lower.improved || lower.best != score) ++wrongAnswers;
        }
        if (store.ReportProgress(id, GPGSIds::achievement_score_50, 10.0 + w) != 10.0 + w)
          ++wrongAnswers;
      });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_EQ(takenSecretsAccepted, 0);
  }
  SqliteStore reopened(folder);
  EXPECT_EQ(reopened.PlayerCount(kBoard), kWriters);
  for (int w = 0; w < kWriters; ++w) {
    auto entry = reopened.RankOf(kBoard, PlayerId(w));
    ASSERT_TRUE(entry) << w;
    EXPECT_EQ(entry->score, finalScore(w));
    EXPECT_EQ(entry->rank, kWriters - w);  // the higher a writer's number, the higher its scores
    EXPECT_EQ(reopened.Achievements(PlayerId(w))[GPGSIds::achievement_score_50], 10.0 + w);
    EXPECT_EQ(reopened.PlayerForSecret("secret" + PlayerId(w)), PlayerId(w));
  }
  EXPECT_FALSE(reopened.FindPlayer(PlayerId(101)));  // no thief was added
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tw::server::testing
