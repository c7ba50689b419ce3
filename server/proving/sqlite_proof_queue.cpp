/*
 * Keeps proof jobs as rows of a SQLite table and hands them out lowest id first. Push inserts a
 * row and wakes the takers; Take picks the first row whose id is not in the in-memory held set;
 * Done deletes the row and lets the id go. A row stays in the table while its job is being proved,
 * so after a restart, when the held set is empty, an unfinished job is taken again. One mutex
 * covers the connection and the held set.
 */
#include "server/proving/sqlite_proof_queue.h"

#include <sqlite3.h>

namespace tw::server {

namespace {

// In WAL mode it is synchronous=FULL that syncs the log at each commit; NORMAL could lose the
// latest jobs at a power cut. AUTOINCREMENT never gives a deleted job's id to a new one.
constexpr char kSchema[] = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=FULL;
CREATE TABLE IF NOT EXISTS proofs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL, player TEXT NOT NULL,
  score INTEGER NOT NULL, recording BLOB NOT NULL, deliveries INTEGER NOT NULL DEFAULT 0);
)sql";

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreError("proof queue: " + what + ": " + sqlite3_errmsg(db));
}

// A statement prepared for one use; finalised when it goes.
struct Statement {
  Statement(sqlite3* db, const char* sql) : db(db) {
    // A throw here skips the destructor, which leaks nothing: SQLite leaves the statement null
    // when preparing fails.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt); }
  bool Step() {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db, "step");
    return rc == SQLITE_ROW;
  }
  std::string Text(int column) const {
    // The text is fetched before its length, since the fetch may convert the value and so change
    // the byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
  }
  sqlite3* db;
  sqlite3_stmt* stmt = nullptr;
};

}  // namespace

SqliteProofQueue::SqliteProofQueue(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) throw StoreError("cannot make the data folder " + dataDir.string() + ": " + ec.message());
  const std::string file = (dataDir / kFileName).string();
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still leave a handle, and the destructor does not run when the constructor
    // throws, so it is closed here, after its message was copied.
    sqlite3_close(db_);
    throw StoreError("cannot open " + file + ": " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
  char* error = nullptr;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    sqlite3_close(db_);
    throw StoreError("cannot use " + file + ": " + why);
  }
}

SqliteProofQueue::~SqliteProofQueue() { sqlite3_close(db_); }

void SqliteProofQueue::Push(const ScoreReport& report, const std::vector<uint8_t>& recording) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "INSERT INTO proofs(board, player, score, recording) VALUES(?, ?, ?, ?)");
  sqlite3_bind_text(q.stmt, 1, report.board.data(), static_cast<int>(report.board.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(q.stmt, 2, report.player.data(), static_cast<int>(report.player.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int64(q.stmt, 3, report.score);
  sqlite3_bind_blob(q.stmt, 4, recording.data(), static_cast<int>(recording.size()),
                    SQLITE_TRANSIENT);
  q.Step();
  pushed_.notify_all();
}

std::optional<ProofJob> SqliteProofQueue::TakeFirstFree() {
  // The held jobs are few (one per proving thread): skipping them row by row is cheap.
  Statement q(db_, "SELECT id FROM proofs ORDER BY id");
  long long id = -1;
  while (q.Step()) {
    long long candidate = sqlite3_column_int64(q.stmt, 0);
    if (!held_.count(candidate)) {
      id = candidate;
      break;
    }
  }
  // Ids start at 1, so -1 can only mean that the table is empty or every job in it is held.
  if (id < 0) return std::nullopt;
  // Counted before it is proved: a job that brings the server down is not taken for ever.
  Statement take(db_,
                 "UPDATE proofs SET deliveries = deliveries + 1 WHERE id = ? "
                 "RETURNING board, player, score, recording, deliveries");
  sqlite3_bind_int64(take.stmt, 1, id);
  if (!take.Step()) return std::nullopt;
  ProofJob job;
  job.id = std::to_string(id);
  job.report = {take.Text(0), take.Text(1),
                static_cast<std::int32_t>(sqlite3_column_int64(take.stmt, 2)),
                ScoreState::Checking};
  const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(take.stmt, 3));
  job.recording.assign(blob, blob + sqlite3_column_bytes(take.stmt, 3));
  job.deliveries = sqlite3_column_int(take.stmt, 4);
  held_.insert(id);
  return job;
}

// The deadline is fixed once, so repeated wake-ups do not lengthen the wait. Each wake-up looks at
// the table again, because another taker may have been quicker; a timeout looks one last time for
// a job pushed just at the deadline.
std::optional<ProofJob> SqliteProofQueue::Take(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (auto job = TakeFirstFree()) return job;
    if (pushed_.wait_until(lock, deadline) == std::cv_status::timeout) return TakeFirstFree();
  }
}

void SqliteProofQueue::Done(const ProofJob& job) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "DELETE FROM proofs WHERE id = ?");
  sqlite3_bind_int64(q.stmt, 1, std::stoll(job.id));
  q.Step();
  // Let go only after the delete went through: if that throws, the job stays held and this process
  // does not hand it out again.
  held_.erase(std::stoll(job.id));
}

// Counts held jobs too: three rows with one being proved answer 3.
long long SqliteProofQueue::Waiting() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT COUNT(*) FROM proofs");
  q.Step();
  return sqlite3_column_int64(q.stmt, 0);
}

}  // namespace tw::server
