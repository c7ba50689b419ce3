#pragma once
// The embedded store: one SQLite file in the server's data folder, written ahead (WAL) and
// synced at every commit, so a score is on disk before it is acknowledged. One connection, one
// request at a time: SQLite writes one transaction at a time anyway. Changes that come in while
// a commit syncs are committed together in the next one.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/storage/games_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tw::server {

class SqliteStore : public GamesStore {
 public:
  static constexpr char kFileName[] = "games.db";

  // Opens (or creates) DIR/games.db; throws StoreError when it cannot.
  explicit SqliteStore(const std::filesystem::path& dataDir);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string Kind() const override { return "sqlite"; }
  void Ping() override;
  std::optional<std::string> PlayerForSecret(const std::string& secretHash) override;
  bool AddPlayer(const PlayerRecord& player, const std::string& secretHash) override;
  std::optional<PlayerRecord> FindPlayer(const std::string& playerId) override;
  void SetToken(const std::string& playerId, const std::string& tokenHash) override;
  void SetName(const std::string& playerId, const std::string& name) override;
  ScoreOutcome SubmitScore(const ScoreReport& report) override;
  std::optional<std::int32_t> CheckingScore(const std::string& board,
                                            const std::string& playerId) override;
  void EndCheck(const std::string& board, const std::string& playerId, std::int32_t score) override;
  std::optional<RankedEntry> RankOf(const std::string& board, const std::string& playerId) override;
  std::vector<RankedEntry> Top(const std::string& board, int count) override;
  std::vector<RankedEntry> Around(const std::string& board, const std::string& playerId,
                                  int span) override;
  long long PlayerCount(const std::string& board) override;
  double ReportProgress(const std::string& playerId, const std::string& achievementId,
                        double percent) override;
  std::map<std::string, double> Achievements(const std::string& playerId) override;
  long long CountRequest(const std::string& key, int windowSeconds) override;

  // Bulk loading for benchmarks: many listed scores in one transaction.
  void LoadScores(const std::string& board, const std::vector<ScoreReport>& scores);

 private:
  class Statement;
  void Execute(const char* sql);
  long long AboveScore(const std::string& board, std::int32_t score);

  // Changes that must be on disk before they are acknowledged go through a queue, and those
  // queued while one commit syncs share the next: one sync for many players' reports.
  struct QueuedChange;
  template <class Change>
  auto Durably(Change change) -> decltype(change());
  void CommitTogether(const std::vector<QueuedChange*>& batch);
  // The changes themselves, run by CommitTogether under the lock.
  bool AddPlayerNow(const PlayerRecord& player, const std::string& secretHash);
  void SetTokenNow(const std::string& playerId, const std::string& tokenHash);
  ScoreOutcome SubmitScoreNow(const ScoreReport& report);
  double ReportProgressNow(const std::string& playerId, const std::string& achievementId,
                           double percent);

  std::mutex queueMutex_;
  std::condition_variable committed_;
  std::vector<QueuedChange*> queue_;
  bool committing_ = false;

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  // Prepared statements not in use, by their SQL.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idleStatements_;
};

}  // namespace tw::server
