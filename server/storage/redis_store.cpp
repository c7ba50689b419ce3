#include "server/storage/redis_store.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tw::server {

namespace {

constexpr timeval kConnectTimeout{2, 0};
constexpr timeval kCommandTimeout{5, 0};

std::string BoardKey(const std::string& board) { return "tw:board:" + board; }
std::string SecretKey(const std::string& secretHash) { return "tw:secret:" + secretHash; }
std::string PlayerKey(const std::string& id) { return "tw:{" + id + "}:player"; }
std::string AchievementsKey(const std::string& id) { return "tw:{" + id + "}:achievements"; }
std::string CheckingKey(const std::string& id) { return "tw:{" + id + "}:checking"; }
std::string RateKey(const std::string& key, long long window) {
  return "tw:rate:" + key + ":" + std::to_string(window);
}

std::string Number(long long value) { return std::to_string(value); }
std::string Number(int value) { return std::to_string(value); }
std::string Real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Keeps the higher of a hash field's number and the given one, in one step: an achievement's
// progress, a score being checked.
constexpr char kRaiseProgress[] = R"lua(
local stored = tonumber(redis.call('HGET', KEYS[1], ARGV[1]) or '-1')
if tonumber(ARGV[2]) > stored then
  redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
  return ARGV[2]
end
return tostring(stored))lua";

// Counts a request in its window. A counter is not worth a disk sync (a restart forgives the
// current minute), so it is kept out of the append-only file: a request that writes nothing
// else does not wait for Redis to sync, and the file does not grow with every request.
constexpr char kCountRequest[] = R"lua(
redis.set_repl(redis.REPL_NONE)
local count = redis.call('INCR', KEYS[1])
if count == 1 then redis.call('EXPIRE', KEYS[1], ARGV[1]) end
return count)lua";

// The slice of the leaderboard around a player in one step: the player's position, the entries
// `span` either side (member, score, ...) and how many score higher than the first of them.
constexpr char kAroundPlayer[] = R"lua(
local position = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not position then return false end
local span = tonumber(ARGV[2])
local first = math.max(0, position - span)
local range = redis.call('ZREVRANGE', KEYS[1], first, position + span, 'WITHSCORES')
local above = redis.call('ZCOUNT', KEYS[1], '(' .. range[2], '+inf')
return {first, above, range})lua";

// A signed-in player's score report in one step: counts the request (out of the append-only
// file, as kCountRequest), finds the player and lists the score only when the token's hash is
// the player's and no counter is past its limit; answers the player's name and token hash,
// what ZADD changed (-1: nothing tried), the best score and the counts. It touches the board
// and the player's keys together, which a Redis cluster refuses (they are in different slots).
// KEYS: the player, the board, the counters; ARGV: the token's hash, the score, the player's
// id, the counters' lifetime, then each counter's limit.
constexpr char kClaimedScore[] = R"lua(
redis.set_repl(redis.REPL_NONE)
local counts, admitted = {}, true
for i = 3, #KEYS do
  local count = redis.call('INCR', KEYS[i])
  if count == 1 then redis.call('EXPIRE', KEYS[i], ARGV[4]) end
  counts[#counts + 1] = count
  if count > tonumber(ARGV[i + 2]) then admitted = false end
end
redis.set_repl(redis.REPL_ALL)
local player = redis.call('HMGET', KEYS[1], 'name', 'token')
admitted = admitted and player[1] and player[2] == ARGV[1]
local changed = -1
if admitted then changed = redis.call('ZADD', KEYS[2], 'GT', 'CH', ARGV[2], ARGV[3]) end
return {player[1], player[2], changed, redis.call('ZSCORE', KEYS[2], ARGV[3]), counts})lua";

// Ends the check of a score: the field goes when it holds that score or a lower one.
constexpr char kEndCheck[] = R"lua(
local waiting = redis.call('HGET', KEYS[1], ARGV[1])
if waiting and tonumber(waiting) <= tonumber(ARGV[2]) then
  redis.call('HDEL', KEYS[1], ARGV[1])
end
return 0)lua";

}  // namespace

// A reply copied out of hiredis's, so that it outlives the connection's buffer.
struct RedisStore::Reply {
  int type = REDIS_REPLY_NIL;
  long long integer = 0;
  std::string text;
  std::vector<Reply> elements;

  static Reply From(const redisReply* r) {
    Reply reply;
    reply.type = r->type;
    reply.integer = r->integer;
    if (r->str) reply.text.assign(r->str, r->len);
    for (size_t i = 0; i < r->elements; ++i) reply.elements.push_back(From(r->element[i]));
    return reply;
  }
  bool nil() const { return type == REDIS_REPLY_NIL; }
  long long Integer() const {
    if (type == REDIS_REPLY_INTEGER) return integer;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
      throw StoreError("redis answered \"" + text + "\" where a whole number belongs");
    return value;
  }
  double Real() const {
    try {
      return std::stod(text);
    } catch (const std::exception&) {
      throw StoreError("redis answered \"" + text + "\" where a number belongs");
    }
  }
};

// One connection to Redis; a pool hands them to the request threads.
class RedisStore::Connection {
 public:
  explicit Connection(const std::string& address) {
    if (address.starts_with("unix:")) {
      context_ = ConnectUnix(address.substr(5));
    } else {
      size_t colon = address.rfind(':');
      if (colon == std::string::npos)
        throw StoreError("the Redis address " + address + " is not unix:PATH or HOST:PORT");
      int port = 0;
      auto portText = address.substr(colon + 1);
      auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
      if (ec != std::errc() || end != portText.data() + portText.size() || port <= 0 ||
          port > 65535)
        throw StoreError("the Redis address " + address + " has no valid port");
      context_ = redisConnectWithTimeout(address.substr(0, colon).c_str(), port, kConnectTimeout);
    }
    if (!context_ || context_->err) {
      std::string why = context_ ? context_->errstr : "out of memory";
      redisFree(context_);
      throw StoreError("cannot reach Redis at " + address + ": " + why);
    }
    redisSetTimeout(context_, kCommandTimeout);
  }
  ~Connection() { redisFree(context_); }

  // A unix socket whose queue of connections waiting to be accepted is full refuses at once
  // (EAGAIN), where TCP would wait: a burst of requests, each wanting a connection of its own,
  // fills it. Such a connection is tried again until the connect timeout.
  static redisContext* ConnectUnix(const std::string& path) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectTimeout.tv_sec);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      redisContext* context = redisConnectUnixWithTimeout(path.c_str(), kConnectTimeout);
      bool queueFull =
          context && context->err == REDIS_ERR_IO &&
          (errno == EAGAIN || std::strcmp(context->errstr, std::strerror(EAGAIN)) == 0);
      if (!queueFull || std::chrono::steady_clock::now() + pause > giveUp) return context;
      redisFree(context);
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }

  std::vector<Reply> Pipeline(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
      std::vector<const char*> words;
      std::vector<size_t> lengths;
      for (const std::string& word : command) {
        words.push_back(word.data());
        lengths.push_back(word.size());
      }
      if (redisAppendCommandArgv(context_, static_cast<int>(words.size()), words.data(),
                                 lengths.data()) != REDIS_OK)
        Broken();
    }
    std::vector<Reply> replies;
    for (size_t i = 0; i < commands.size(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(context_, &raw) != REDIS_OK || !raw) Broken();
      auto* reply = static_cast<redisReply*>(raw);
      replies.push_back(Reply::From(reply));
      freeReplyObject(reply);
    }
    for (const Reply& reply : replies)
      if (reply.type == REDIS_REPLY_ERROR) throw StoreError("redis: " + reply.text);
    return replies;
  }
  bool broken() const { return broken_; }

 private:
  [[noreturn]] void Broken() {
    broken_ = true;
    throw StoreError(std::string("redis: ") + (context_->err ? context_->errstr : "no reply"));
  }

  redisContext* context_ = nullptr;
  bool broken_ = false;
};

RedisStore::RedisStore(std::string address) : address_(std::move(address)) {
  // Reaches Redis now, so a wrong address fails at start.
  cluster_ = Run({"INFO", "cluster"}).text.find("cluster_enabled:1") != std::string::npos;
}

RedisStore::~RedisStore() = default;

std::unique_ptr<RedisStore::Connection> RedisStore::Acquire() {
  {
    std::lock_guard lock(poolMutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return std::make_unique<Connection>(address_);
}

void RedisStore::Release(std::unique_ptr<Connection> connection) {
  if (connection->broken()) return;  // a connection that failed may hold half a reply
  std::lock_guard lock(poolMutex_);
  idle_.push_back(std::move(connection));
}

std::vector<RedisStore::Reply> RedisStore::Pipeline(const std::vector<Command>& commands) {
  auto connection = Acquire();
  try {
    auto replies = connection->Pipeline(commands);
    Release(std::move(connection));
    return replies;
  } catch (...) {
    Release(std::move(connection));
    throw;
  }
}

RedisStore::Reply RedisStore::Run(const Command& command) { return Pipeline({command}).front(); }

void RedisStore::Ping() { Run({"PING"}); }

bool RedisStore::SyncsEveryWrite() {
  auto replies = Pipeline({{"CONFIG", "GET", "appendonly"}, {"CONFIG", "GET", "appendfsync"}});
  auto value = [](const Reply& r) { return r.elements.size() == 2 ? r.elements[1].text : ""; };
  return value(replies[0]) == "yes" && value(replies[1]) == "always";
}

std::optional<std::string> RedisStore::PlayerForSecret(const std::string& secretHash) {
  Reply reply = Run({"GET", SecretKey(secretHash)});
  if (reply.nil()) return std::nullopt;
  return reply.text;
}

bool RedisStore::AddPlayer(const PlayerRecord& player, const std::string& secretHash) {
  // The player first, then the secret that leads to it: a server killed in between leaves a
  // player no one can reach, never a secret that leads nowhere.
  Run({"HSET", PlayerKey(player.id), "name", player.name, "token", player.tokenHash});
  if (!Run({"SET", SecretKey(secretHash), player.id, "NX"}).nil()) return true;
  Run({"DEL", PlayerKey(player.id)});
  return false;
}

std::optional<PlayerRecord> RedisStore::FindPlayer(const std::string& playerId) {
  Reply reply = Run({"HMGET", PlayerKey(playerId), "name", "token"});
  if (reply.elements.size() != 2 || reply.elements[0].nil() || reply.elements[1].nil())
    return std::nullopt;
  return PlayerRecord{playerId, reply.elements[0].text, reply.elements[1].text};
}

void RedisStore::SetToken(const std::string& playerId, const std::string& tokenHash) {
  Run({"HSET", PlayerKey(playerId), "token", tokenHash});
}

void RedisStore::SetName(const std::string& playerId, const std::string& name) {
  Run({"HSET", PlayerKey(playerId), "name", name});
}

ScoreOutcome RedisStore::SubmitScore(const ScoreReport& report) {
  std::string board = BoardKey(report.board);
  Command write = report.state == ScoreState::Listed
                      ? Command{"ZADD", board, "GT", "CH", Number(report.score), report.player}
                      : Command{"EVAL",       kRaiseProgress,      "1", CheckingKey(report.player),
                                report.board, Number(report.score)};
  auto replies = Pipeline({write, {"ZSCORE", board, report.player}});
  ScoreOutcome outcome;
  outcome.improved = report.state == ScoreState::Listed && replies[0].Integer() > 0;
  outcome.best = replies[1].nil() ? 0 : static_cast<std::int32_t>(replies[1].Integer());
  outcome.state = report.state;
  return outcome;
}

std::optional<std::int32_t> RedisStore::CheckingScore(const std::string& board,
                                                      const std::string& playerId) {
  Reply waiting = Run({"HGET", CheckingKey(playerId), board});
  if (waiting.nil()) return std::nullopt;
  return static_cast<std::int32_t>(waiting.Integer());
}

void RedisStore::EndCheck(const std::string& board, const std::string& playerId,
                          std::int32_t score) {
  Run({"EVAL", kEndCheck, "1", CheckingKey(playerId), board, Number(score)});
}

std::vector<RankedEntry> RedisStore::WithNames(std::vector<RankedEntry> entries) {
  if (entries.empty()) return entries;
  std::vector<Command> lookups;
  for (const RankedEntry& entry : entries)
    lookups.push_back({"HGET", PlayerKey(entry.player), "name"});
  auto names = Pipeline(lookups);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].name = names[i].text;
  return entries;
}

namespace {

// ZREVRANGE ... WITHSCORES: member, score, member, score...
template <class Reply>
std::vector<RankedEntry> EntriesOf(const Reply& range) {
  std::vector<RankedEntry> entries;
  for (size_t i = 0; i + 1 < range.elements.size(); i += 2)
    entries.push_back({0, range.elements[i].text, "",
                       static_cast<std::int32_t>(range.elements[i + 1].Integer())});
  return entries;
}

}  // namespace

std::optional<RankedEntry> RedisStore::RankOf(const std::string& board,
                                              const std::string& playerId) {
  auto replies =
      Pipeline({{"ZSCORE", BoardKey(board), playerId}, {"HGET", PlayerKey(playerId), "name"}});
  if (replies[0].nil()) return std::nullopt;
  RankedEntry entry{0, playerId, replies[1].text, static_cast<std::int32_t>(replies[0].Integer())};
  entry.rank = Run({"ZCOUNT", BoardKey(board), "(" + Number(entry.score), "+inf"}).Integer() + 1;
  return entry;
}

std::vector<RankedEntry> RedisStore::Top(const std::string& board, int count) {
  auto entries =
      EntriesOf(Run({"ZREVRANGE", BoardKey(board), "0", Number(count - 1), "WITHSCORES"}));
  AssignRanks(entries, 0, 0);
  return WithNames(std::move(entries));
}

std::vector<RankedEntry> RedisStore::Around(const std::string& board, const std::string& playerId,
                                            int span) {
  Reply slice = Run({"EVAL", kAroundPlayer, "1", BoardKey(board), playerId, Number(span)});
  if (slice.nil() || slice.elements.size() != 3) return {};
  auto entries = EntriesOf(slice.elements[2]);
  AssignRanks(entries, slice.elements[0].Integer(), slice.elements[1].Integer());
  return WithNames(std::move(entries));
}

long long RedisStore::PlayerCount(const std::string& board) {
  return Run({"ZCARD", BoardKey(board)}).Integer();
}

double RedisStore::ReportProgress(const std::string& playerId, const std::string& achievementId,
                                  double percent) {
  return Run({"EVAL", kRaiseProgress, "1", AchievementsKey(playerId), achievementId, Real(percent)})
      .Real();
}

std::map<std::string, double> RedisStore::Achievements(const std::string& playerId) {
  Reply all = Run({"HGETALL", AchievementsKey(playerId)});
  std::map<std::string, double> progress;
  for (size_t i = 0; i + 1 < all.elements.size(); i += 2)
    progress[all.elements[i].text] = all.elements[i + 1].Real();
  return progress;
}

RedisStore::Command RedisStore::CountCommand(const std::string& key, int windowSeconds) const {
  using namespace std::chrono;
  long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return {"EVAL", kCountRequest, "1", RateKey(key, now / windowSeconds),
          Number(windowSeconds * 2LL)};
}

long long RedisStore::CountRequest(const std::string& key, int windowSeconds) {
  return Run(CountCommand(key, windowSeconds)).Integer();
}

namespace {

// HMGET name token: the player, when both are there.
template <class Reply>
std::optional<PlayerRecord> PlayerOf(const std::string& playerId, const Reply& name,
                                     const Reply& tokenHash) {
  if (name.nil() || tokenHash.nil()) return std::nullopt;
  return PlayerRecord{playerId, name.text, tokenHash.text};
}

}  // namespace

GamesStore::PlayerAndCounts RedisStore::FindPlayerCounting(const Claim& claim, int windowSeconds) {
  std::vector<Command> commands = {{"HMGET", PlayerKey(claim.playerId), "name", "token"}};
  for (const RequestCounter& counter : claim.counters)
    commands.push_back(CountCommand(counter.key, windowSeconds));
  auto replies = Pipeline(commands);
  PlayerAndCounts result;
  const Reply& found = replies[0];
  if (found.elements.size() == 2)
    result.player = PlayerOf(claim.playerId, found.elements[0], found.elements[1]);
  for (size_t i = 1; i < replies.size(); ++i) result.counts.push_back(replies[i].Integer());
  return result;
}

GamesStore::ClaimedScore RedisStore::SubmitClaimedScore(const Claim& claim,
                                                        const ScoreReport& report,
                                                        int windowSeconds) {
  if (cluster_ || report.state != ScoreState::Listed)
    return GamesStore::SubmitClaimedScore(claim, report, windowSeconds);
  using namespace std::chrono;
  long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  Command script = {"EVAL", kClaimedScore, Number(2 + static_cast<int>(claim.counters.size())),
                    PlayerKey(claim.playerId), BoardKey(report.board)};
  for (const RequestCounter& counter : claim.counters)
    script.push_back(RateKey(counter.key, now / windowSeconds));
  script.insert(script.end(), {claim.tokenHash, Number(report.score), report.player,
                               Number(windowSeconds * 2LL)});
  for (const RequestCounter& counter : claim.counters) script.push_back(Number(counter.limit));
  Reply reply = Run(script);
  if (reply.elements.size() != 5) throw StoreError("redis answered a score report oddly");
  ClaimedScore result;
  result.found.player = PlayerOf(claim.playerId, reply.elements[0], reply.elements[1]);
  for (const Reply& count : reply.elements[4].elements)
    result.found.counts.push_back(count.Integer());
  long long changed = reply.elements[2].Integer();
  if (changed >= 0) {
    const Reply& best = reply.elements[3];
    result.outcome = ScoreOutcome{best.nil() ? 0 : static_cast<std::int32_t>(best.Integer()),
                                  changed > 0, ScoreState::Listed};
  }
  return result;
}

void RedisStore::EraseEverything() { Run({"FLUSHDB"}); }

void RedisStore::LoadScores(const std::string& board, const std::vector<ScoreReport>& scores) {
  constexpr size_t kBatch = 1000;
  for (size_t start = 0; start < scores.size(); start += kBatch) {
    std::vector<Command> batch;
    for (size_t i = start; i < std::min(scores.size(), start + kBatch); ++i) {
      batch.push_back({"ZADD", BoardKey(board), Number(scores[i].score), scores[i].player});
      batch.push_back({"HSET", PlayerKey(scores[i].player), "name", scores[i].player.substr(0, 16),
                       "token", ""});
    }
    Pipeline(batch);
  }
}

}  // namespace tw::server
