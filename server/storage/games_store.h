#pragma once
// What the games server keeps: players, their best score on each leaderboard, their
// achievements' progress and the request counters of the rate limit. One interface, two
// stores: SQLite in a folder (the default, nothing to install) and Redis (many server copies on
// one database). Every operation is a complete change on its own, so the server keeps nothing
// between requests.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::server {

// The store cannot be reached or answered nonsense: the request fails with 503, nothing is
// acknowledged.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlayerRecord {
  std::string id;
  std::string name;
  std::string tokenHash;  // SHA-256 of the current session token, hex
};

// Where a reported score stands. A listed score is on the leaderboard; a score being checked
// waits beside it (for a proof of the run) and is shown nowhere.
enum class ScoreState { Listed, Checking };

const char* ScoreStateName(ScoreState state);

struct ScoreReport {
  std::string board;
  std::string player;
  std::int32_t score = 0;
  ScoreState state = ScoreState::Listed;
};

struct ScoreOutcome {
  std::int32_t best = 0;                  // the player's best listed score after the report
  bool improved = false;                  // the report raised it (or was the first)
  ScoreState state = ScoreState::Listed;  // where the reported score stands now
};

struct RankedEntry {
  long long rank = 0;  // 1 + the number of players with a strictly higher score
  std::string player;
  std::string name;
  std::int32_t score = 0;
};

class GamesStore {
 public:
  virtual ~GamesStore() = default;

  // "sqlite" or "redis", for the health check.
  virtual std::string Kind() const = 0;
  // Answers when the store can be used; throws StoreError when not.
  virtual void Ping() = 0;

  // ---- players ----
  // The player who signed in with this device secret (its hash) before.
  virtual std::optional<std::string> PlayerForSecret(const std::string& secretHash) = 0;
  // Adds a player under a new secret; false (and nothing added) when the secret is taken,
  // which is a second device racing the first sign-in of the same secret.
  virtual bool AddPlayer(const PlayerRecord& player, const std::string& secretHash) = 0;
  virtual std::optional<PlayerRecord> FindPlayer(const std::string& playerId) = 0;
  virtual void SetToken(const std::string& playerId, const std::string& tokenHash) = 0;
  virtual void SetName(const std::string& playerId, const std::string& name) = 0;

  // ---- scores ----
  // Keeps the higher of the player's best listed score and this one; a score being checked
  // is kept beside it, also the higher of the two.
  virtual ScoreOutcome SubmitScore(const ScoreReport& report) = 0;
  // The player's score being checked, when one waits.
  virtual std::optional<std::int32_t> CheckingScore(const std::string& board,
                                                    const std::string& playerId) = 0;
  // The check of `score` is over: the player's score being checked goes when it is no higher
  // (a higher one reported since waits for its own check).
  virtual void EndCheck(const std::string& board, const std::string& playerId,
                        std::int32_t score) = 0;
  // The player's best listed score and its rank; empty when the player has none.
  virtual std::optional<RankedEntry> RankOf(const std::string& board,
                                            const std::string& playerId) = 0;
  // The best `count` listed scores, highest first; equal scores in the order of player ids,
  // highest first (the order of a Redis sorted set read backwards).
  virtual std::vector<RankedEntry> Top(const std::string& board, int count) = 0;
  // Up to `span` entries either side of the player, and the player's own, in leaderboard order;
  // empty when the player has no listed score.
  virtual std::vector<RankedEntry> Around(const std::string& board, const std::string& playerId,
                                          int span) = 0;
  // How many players have a listed score.
  virtual long long PlayerCount(const std::string& board) = 0;

  // ---- achievements ----
  // Keeps the higher of the stored progress and this one; answers the stored progress.
  virtual double ReportProgress(const std::string& playerId, const std::string& achievementId,
                                double percent) = 0;
  virtual std::map<std::string, double> Achievements(const std::string& playerId) = 0;

  // ---- the rate limit ----
  // Counts one request against `key` in the current window of `windowSeconds` and answers how
  // many the window holds now, this one included.
  virtual long long CountRequest(const std::string& key, int windowSeconds) = 0;

  // ---- a player's request ----
  // Who a request says it comes from: the player its token names, the hash of the token's
  // secret, and the request counters it counts against, each with its limit.
  struct RequestCounter {
    std::string key;
    int limit = 0;
    const char* who = "";  // "address" or "player", for the refusal
  };
  struct Claim {
    std::string playerId;
    std::string tokenHash;
    std::vector<RequestCounter> counters;
  };
  // What the store holds for a claim: the player, and each counter's count with this request.
  struct PlayerAndCounts {
    std::optional<PlayerRecord> player;
    std::vector<long long> counts;
    // The token is the player's and no counter is past its limit: the request may change
    // the player's things.
    bool Admits(const Claim& claim) const;
  };
  // Finds the player and counts the request against every counter, in one step where the
  // store can (one round trip to Redis instead of several).
  virtual PlayerAndCounts FindPlayerCounting(const Claim& claim, int windowSeconds) {
    PlayerAndCounts found{FindPlayer(claim.playerId), {}};
    for (const RequestCounter& counter : claim.counters)
      found.counts.push_back(CountRequest(counter.key, windowSeconds));
    return found;
  }
  // A score report of the claim's player: FindPlayerCounting, and SubmitScore only when that
  // admits the claim; in one step where the store can.
  struct ClaimedScore {
    PlayerAndCounts found;
    std::optional<ScoreOutcome> outcome;  // empty when the claim was not admitted
  };
  virtual ClaimedScore SubmitClaimedScore(const Claim& claim, const ScoreReport& report,
                                          int windowSeconds) {
    ClaimedScore result{FindPlayerCounting(claim, windowSeconds), std::nullopt};
    if (result.found.Admits(claim)) result.outcome = SubmitScore(report);
    return result;
  }
};

// Ranks a slice of the leaderboard: `entries` in leaderboard order, the first of them at
// position `firstIndex` (0 for the top), `aboveFirst` the number of players with a strictly
// higher score than the first. Equal scores share a rank; the next score's rank counts them all.
void AssignRanks(std::vector<RankedEntry>& entries, long long firstIndex, long long aboveFirst);

}  // namespace tw::server
