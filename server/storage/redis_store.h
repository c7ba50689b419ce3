#pragma once
// The store for many players: Redis, which any number of server copies share. The leaderboard
// is a sorted set, each player a hash; every key of one player carries the player's id as its
// hash tag ("tw:{ID}:..."), so on a Redis cluster a player's keys share one slot. Redis must
// keep an append-only file synced at every write (scripts/redis-games.sh starts it so): a
// score is acknowledged only after Redis has answered, and then it is on disk. A score report
// is one round trip (one script) where Redis is not a cluster.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/games_store.h"

struct redisContext;
struct redisReply;

namespace tw::server {

class RedisStore : public GamesStore {
 public:
  // "unix:/path/to/socket" or "host:port"; throws StoreError when Redis cannot be reached.
  explicit RedisStore(std::string address);
  ~RedisStore() override;
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

  std::string Kind() const override { return "redis"; }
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
  PlayerAndCounts FindPlayerCounting(const Claim& claim, int windowSeconds) override;
  // One round trip, in one script, except on a Redis cluster (the board and the player's keys
  // are in different slots there): then two, as every store.
  ClaimedScore SubmitClaimedScore(const Claim& claim, const ScoreReport& report,
                                  int windowSeconds) override;

  // Empties the whole database: for tests and benchmarks on their own Redis only.
  void EraseEverything();
  // Bulk loading for benchmarks: many listed scores, pipelined.
  void LoadScores(const std::string& board, const std::vector<ScoreReport>& scores);
  // Whether Redis syncs its append-only file at every write, as an acknowledged score needs.
  bool SyncsEveryWrite();

 private:
  class Connection;
  using Command = std::vector<std::string>;
  struct Reply;

  // Sends the commands in one round trip and answers their replies in order.
  std::vector<Reply> Pipeline(const std::vector<Command>& commands);
  Reply Run(const Command& command);
  Command CountCommand(const std::string& key, int windowSeconds) const;
  std::vector<RankedEntry> WithNames(std::vector<RankedEntry> entries);
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  std::string address_;
  bool cluster_ = false;  // Redis runs as a cluster: a script may touch one slot only
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace tw::server
