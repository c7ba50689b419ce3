/*
 * Keeps the proof jobs in a Redis stream read through one consumer group, so that several worker
 * processes share them. Push adds an entry, Take claims an abandoned one or reads a new one, and
 * Done removes it. Two connections serve this, each under its own mutex: Take may block for its
 * whole wait, and Push and Waiting must not stand behind it. A Link has no lock of its own, so its
 * user has to hold the matching mutex once the queue is shared.
 */
#include "server/proving/redis_proof_queue.h"

#include <hiredis/hiredis.h>
#include <unistd.h>

#include <charconv>

namespace tw::server {

namespace {

constexpr timeval kConnectTimeout{2, 0};
constexpr std::chrono::seconds kCommandTimeout{5};

using Words = std::vector<std::string>;

struct Freed {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using ReplyPtr = std::unique_ptr<redisReply, Freed>;

// Takes both forms Redis uses here: XLEN answers an integer, while a stream's field values come as
// strings.
long long WholeNumber(const redisReply* r) {
  if (r->type == REDIS_REPLY_INTEGER) return r->integer;
  long long value = 0;
  if (r->type != REDIS_REPLY_STRING ||
      std::from_chars(r->str, r->str + r->len, value).ec != std::errc())
    throw StoreError("proof queue: redis answered no whole number");
  return value;
}

// One stream entry ([id, [field, value, ...]]) as a job; none for an entry deleted meanwhile.
std::optional<ProofJob> JobOf(const redisReply* entry) {
  if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) return std::nullopt;
  const redisReply* fields = entry->element[1];
  if (fields->type != REDIS_REPLY_ARRAY) return std::nullopt;
  ProofJob job;
  job.id.assign(entry->element[0]->str, entry->element[0]->len);
  job.report.state = ScoreState::Checking;
  // Names and values alternate, so the step is two. The order of the pairs does not matter, and
  // unknown names are passed over. `deliveries` stays 1, as the entry does not hold it.
  for (size_t i = 0; i + 1 < fields->elements; i += 2) {
    std::string name(fields->element[i]->str, fields->element[i]->len);
    const redisReply* value = fields->element[i + 1];
    if (name == "board") job.report.board.assign(value->str, value->len);
    if (name == "player") job.report.player.assign(value->str, value->len);
    if (name == "score") job.report.score = static_cast<std::int32_t>(WholeNumber(value));
    // Copied by length, not up to a zero byte: a recording is binary.
    if (name == "recording") job.recording.assign(value->str, value->str + value->len);
  }
  return job;
}

}  // namespace

// One connection to Redis, one command at a time.
class RedisProofQueue::Link {
 public:
  explicit Link(std::string address) : address_(std::move(address)) { Connect(); }
  ~Link() { redisFree(context_); }

  // The command's reply; throws StoreError on an error reply or a broken connection (which is
  // made again for the next command).
  ReplyPtr Run(const Words& words, std::chrono::milliseconds timeout = kCommandTimeout) {
    if (!context_) Connect();
    // Splits milliseconds into seconds and microseconds: 5500 ms becomes 5 s and 500000 us.
    timeval limit{static_cast<time_t>(timeout.count() / 1000),
                  static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    // Set for each command, since the one before may have left a longer limit on the connection.
    redisSetTimeout(context_, limit);
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& w : words) {
      argv.push_back(w.data());
      lengths.push_back(w.size());
    }
    ReplyPtr reply(static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    // No reply means the connection failed or timed out, and hiredis cannot use such a context
    // again. Its error text is copied before the context that holds it is freed. The command is
    // not repeated here, as Redis may have carried it out.
    if (!reply) {
      std::string why = context_->errstr;
      redisFree(context_);
      context_ = nullptr;
      throw StoreError("proof queue: redis: " + why);
    }
    // An error reply leaves the connection usable. Its text is kept whole because MakeGroup and
    // Take look for Redis's error codes in it.
    if (reply->type == REDIS_REPLY_ERROR)
      throw StoreError("proof queue: redis: " + std::string(reply->str, reply->len));
    return reply;
  }

 private:
  void Connect() {
    if (address_.starts_with("unix:")) {
      context_ = redisConnectUnixWithTimeout(address_.substr(5).c_str(), kConnectTimeout);
    } else {
      // The last colon divides host and port, so "::1:6379" gives host "::1" and port 6379.
      size_t colon = address_.rfind(':');
      int port = 0;
      if (colon != std::string::npos)
        std::from_chars(address_.data() + colon + 1, address_.data() + address_.size(), port);
      // The port is still 0 when there was no colon or no number after it, so such addresses end
      // here too.
      if (port <= 0 || port > 65535)
        throw StoreError("the Redis address " + address_ + " is not unix:PATH or HOST:PORT");
      context_ = redisConnectWithTimeout(address_.substr(0, colon).c_str(), port, kConnectTimeout);
    }
    if (!context_ || context_->err) {
      std::string why = context_ ? context_->errstr : "out of memory";
      // Freed here because a throw from the constructor would skip the destructor.
      redisFree(context_);
      context_ = nullptr;
      throw StoreError("cannot reach Redis at " + address_ + ": " + why);
    }
  }

  redisContext* context_ = nullptr;
  std::string address_;
};

RedisProofQueue::RedisProofQueue(const std::string& address, std::string consumer,
                                 std::chrono::milliseconds abandonedAfter)
    : consumer_(std::move(consumer)),
      abandonedAfter_(abandonedAfter),
      pushLink_(std::make_unique<Link>(address)),
      takeLink_(std::make_unique<Link>(address)) {
  MakeGroup();
}

RedisProofQueue::~RedisProofQueue() = default;

void RedisProofQueue::MakeGroup() {
  try {
    // Starting at "0" gives the group the entries already in the stream, and MKSTREAM makes the
    // stream if there is none. BUSYGROUP only says that the group exists, as it does after a
    // restart or beside another worker.
    takeLink_->Run({"XGROUP", "CREATE", kStream, kGroup, "0", "MKSTREAM"});
  } catch (const StoreError& e) {
    if (std::string(e.what()).find("BUSYGROUP") == std::string::npos) throw;
  }
}

void RedisProofQueue::Push(const ScoreReport& report, const std::vector<uint8_t>& recording) {
  std::lock_guard lock(pushMutex_);
  // Redis picks the id for "*". The field names must stay those JobOf looks for.
  pushLink_->Run({"XADD", kStream, "*", "board", report.board, "player", report.player, "score",
                  std::to_string(report.score), "recording",
                  std::string(recording.begin(), recording.end())});
}

std::optional<ProofJob> RedisProofQueue::ClaimAbandoned() {
  // Takes over at most one entry that has been held for `abandonedAfter_` or longer; a replay
  // limit of 20 s makes that 61000 ms in the server. Element 1 of the reply lists the claimed
  // entries.
  ReplyPtr claimed = takeLink_->Run({"XAUTOCLAIM", kStream, kGroup, consumer_,
                                     std::to_string(abandonedAfter_.count()), "0-0", "COUNT", "1"});
  if (claimed->type != REDIS_REPLY_ARRAY || claimed->elements < 2 ||
      claimed->element[1]->type != REDIS_REPLY_ARRAY || claimed->element[1]->elements == 0)
    return std::nullopt;
  auto job = JobOf(claimed->element[1]->element[0]);
  if (!job) return std::nullopt;
  // XPENDING ... ID ID 1: [[id, consumer, idle, deliveries]]
  ReplyPtr pending = takeLink_->Run({"XPENDING", kStream, kGroup, job->id, job->id, "1"});
  if (pending->type == REDIS_REPLY_ARRAY && pending->elements == 1 &&
      pending->element[0]->elements == 4)
    job->deliveries = static_cast<int>(WholeNumber(pending->element[0]->element[3]));
  return job;
}

std::optional<ProofJob> RedisProofQueue::Take(std::chrono::milliseconds wait) {
  std::lock_guard lock(takeMutex_);
  try {
    // Abandoned jobs go first, so they do not wait behind a steady flow of new ones.
    if (auto job = ClaimAbandoned()) return job;
    // BLOCK 0 would wait forever, hence at least 1 ms. The connection's own limit is longer than
    // the block, or a quiet queue would look like a broken connection. ">" asks for entries not
    // yet delivered to the group.
    ReplyPtr read = takeLink_->Run(
        {"XREADGROUP", "GROUP", kGroup, consumer_, "COUNT", "1", "BLOCK",
         std::to_string(std::max<long long>(1, wait.count())), "STREAMS", kStream, ">"},
        wait + kCommandTimeout);
    // [[stream, [entry]]], or nil when nothing came in time.
    if (read->type != REDIS_REPLY_ARRAY || read->elements == 0) return std::nullopt;
    const redisReply* entries = read->element[0]->element[1];
    if (entries->type != REDIS_REPLY_ARRAY || entries->elements == 0) return std::nullopt;
    return JobOf(entries->element[0]);
  } catch (const StoreError& e) {
    // The stream and its group went (an emptied database): made again for the next take.
    if (std::string(e.what()).find("NOGROUP") == std::string::npos) throw;
    // MakeGroup takes no lock itself, since `takeMutex_` is already held here.
    MakeGroup();
    return std::nullopt;
  }
}

void RedisProofQueue::Done(const ProofJob& job) {
  std::lock_guard lock(takeMutex_);
  // XACK ends the group's hold on the entry but leaves it in the stream, where Waiting would still
  // count it; XDEL removes it.
  takeLink_->Run({"XACK", kStream, kGroup, job.id});
  takeLink_->Run({"XDEL", kStream, job.id});
}

long long RedisProofQueue::Waiting() {
  std::lock_guard lock(pushMutex_);
  // Entries leave the stream only through Done, so the length covers both the waiting jobs and
  // those being proved.
  return WholeNumber(pushLink_->Run({"XLEN", kStream}).get());
}

std::string ConsumerName() {
  char host[256] = {};
  // One byte less than the zeroed buffer, so even a name cut short stays terminated. The process
  // id then tells apart workers on the same host.
  gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(getpid());
}

}  // namespace tw::server
