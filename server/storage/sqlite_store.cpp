/*
 * Keeps players, scores, achievements and request counts in one SQLite file, through one
 * connection that mutex_ guards. Reads take that lock and query directly. New players, tokens,
 * scores and progress go through Durably instead: it queues the change, and one of the waiting
 * threads commits the whole queue in CommitTogether, where the functions ending in Now do the work
 * with the lock already held. Triggers keep a count of players per score beside the scores, and
 * ranks are summed from those counts, so whatever writes to the scores table must let the triggers
 * see it.
 */
#include "server/storage/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>

namespace tw::server {

namespace {

// Run at every open, so each step must leave an existing store as it is. Scores 700, 700 and 900
// on a board give the counts 700:2 and 900:1; when one player goes from 700 to 900 they become
// 700:1 and 900:2. A count that reaches 0 loses its row, so the table has one row per distinct
// score. The upserts fire the insert trigger for a new row and the update trigger for a changed
// one. The index also holds the player, which lets equal scores be read in player order.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL,
  name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
  PRIMARY KEY(board, player));
CREATE INDEX IF NOT EXISTS scores_in_order ON scores(board, score, player);
-- How many players stand at each score: a rank is the sum of the counts above a score, which
-- reads a row per score above it instead of a row per player. Kept by the triggers.
CREATE TABLE IF NOT EXISTS score_counts(
  board TEXT NOT NULL, score INTEGER NOT NULL, players INTEGER NOT NULL,
  PRIMARY KEY(board, score));
CREATE TRIGGER IF NOT EXISTS score_counted AFTER INSERT ON scores BEGIN
  INSERT INTO score_counts(board, score, players) VALUES(new.board, new.score, 1)
    ON CONFLICT(board, score) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS score_recounted AFTER UPDATE OF score ON scores BEGIN
  UPDATE score_counts SET players = players - 1 WHERE board = old.board AND score = old.score;
  DELETE FROM score_counts WHERE board = old.board AND score = old.score AND players = 0;
  INSERT INTO score_counts(board, score, players) VALUES(new.board, new.score, 1)
    ON CONFLICT(board, score) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS score_uncounted AFTER DELETE ON scores BEGIN
  UPDATE score_counts SET players = players - 1 WHERE board = old.board AND score = old.score;
  DELETE FROM score_counts WHERE board = old.board AND score = old.score AND players = 0;
END;
-- A store made before the counts were kept gets them once.
INSERT INTO score_counts(board, score, players)
  SELECT board, score, COUNT(*) FROM scores
  WHERE NOT EXISTS (SELECT 1 FROM score_counts) GROUP BY board, score;
CREATE TABLE IF NOT EXISTS checking_scores(
  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
  PRIMARY KEY(board, player));
CREATE TABLE IF NOT EXISTS achievements(
  player TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL, PRIMARY KEY(player, id));
CREATE TABLE IF NOT EXISTS request_counts(
  key TEXT PRIMARY KEY, window INTEGER NOT NULL, count INTEGER NOT NULL);
)sql";

// Wall-clock time, not a steady clock, so the request windows stored in the file still mean the
// same after a restart.
long long NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// One prepared statement: binds in order, steps, reads columns; finalised when it goes.
class SqliteStore::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
  }
  // One the store prepared before when it can: compiling the SQL was the most of a simple
  // request's time. It goes back to the store, reset, when done. Under the store's lock.
  Statement(SqliteStore& store, const char* sql) : db_(store.db_), store_(&store), sql_(sql) {
    auto& idle = store.idleStatements_[sql_];
    // Any idle statement with the same text will do, as it was reset and its bindings cleared on
    // return. When all of them are in use a further one is compiled, so the pool grows to the
    // largest number used at once.
    if (!idle.empty()) {
      stmt_ = idle.back();
      idle.pop_back();
    } else if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
               SQLITE_OK) {
      Fail("prepare");
    }
  }
  // A statement made from a bare connection is finalised; one made from the store goes back under
  // its SQL text. The reset matters for more than reuse: a SELECT left before its last row would
  // otherwise keep its read open on the connection.
  ~Statement() {
    if (!store_) {
      sqlite3_finalize(stmt_);
      return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    store_->idleStatements_[sql_].push_back(stmt_);
  }
  // A copy would finalise the same statement, or hand it to the pool, twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(const std::string& text) {
    // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
    // SQLite copy the text, so a temporary string may be bound and be gone before the statement
    // runs.
    Check(sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // A plain int fits this overload and the double one equally well and would not compile, so
  // callers cast to long long.
  Statement& Bind(long long number) {
    Check(sqlite3_bind_int64(stmt_, ++bound_, number));
    return *this;
  }
  Statement& Bind(double number) {
    Check(sqlite3_bind_double(stmt_, ++bound_, number));
    return *this;
  }
  // Ready to run again with new values.
  Statement& Reset() {
    // The return code is ignored: it repeats the error of the last step, which that step has
    // already reported.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    bound_ = 0;
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail("step");
    return false;
  }
  // Runs a statement that returns no rows; false when it broke a unique constraint.
  bool Run() {
    // The statement is stepped once. SQLite undoes what the refused statement itself did, and the
    // transaction around it goes on, so a false result needs no rollback.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_CONSTRAINT) return false;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail("step");
    return true;
  }
  std::string Text(int column) const {
    // The text is asked for before its length, because sqlite3_column_bytes then gives the size of
    // that same UTF-8 form. Taking the length keeps any zero bytes inside the text; a NULL column
    // reads as an empty string.
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  long long Integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Real(int column) const { return sqlite3_column_double(stmt_, column); }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail("bind");
  }
  [[noreturn]] void Fail(const char* step) {
    throw StoreError(std::string("sqlite ") + step + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  // Null when the statement is not pooled; the destructor chooses by this.
  SqliteStore* store_ = nullptr;
  // The key into the pool. It is a copy because the caller's text may be a temporary, as the SQL
  // built in SubmitScoreNow is.
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
  // How many parameters are bound so far; the next Bind fills the one after.
  int bound_ = 0;
};

SqliteStore::SqliteStore(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) throw StoreError("cannot make the data folder " + dataDir.string() + ": " + ec.message());
  auto file = (dataDir / kFileName).string();
  if (sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open may still hand back a connection that carries the error. The message is copied
    // before the close frees it, and closing a null handle does nothing.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StoreError("cannot open " + file + ": " + why);
  }
  try {
    // In milliseconds. Set first, so that the switch to WAL and the schema also wait for another
    // connection's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    // Synced at every commit: an acknowledged score survives the server being killed, and the
    // machine going down too.
    Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    Execute(kSchema);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    sqlite3_close(db_);
    throw;
  }
}

SqliteStore::~SqliteStore() {
  // sqlite3_close refuses to close a connection that still has statements, so the pooled ones go
  // first.
  for (auto& [sql, statements] : idleStatements_)
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

// Runs one or several statements separated by semicolons and ignores their rows. It takes no lock:
// the constructor runs before anyone else has the store, and the other callers hold mutex_.
void SqliteStore::Execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied before the SQLite buffer is freed.
    std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreError("sqlite: " + why);
  }
}

// A change waiting in the queue for the next commit: how to make it, and how it went.
struct SqliteStore::QueuedChange {
  // Run by whichever thread commits the batch, not necessarily the one that asked.
  std::function<void()> make;
  // Set when this change or the commit around it failed; rethrown in the thread that asked.
  std::exception_ptr error;
  // Read and written under queueMutex_ only, and set after the commit has ended either way.
  bool done = false;
};

template <class Change>
auto SqliteStore::Durably(Change change) -> decltype(change()) {
  // The change writes its answer here from the committing thread. Both this and the queued entry
  // live on the caller's stack, so the function must not return before done is set. A change has
  // to return a value, as a void result could not be declared.
  decltype(change()) result{};
  QueuedChange queued{[&] { result = change(); }, nullptr, false};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&queued);
  // The first to find no commit under way commits everything queued by then; the others wait
  // for theirs. Changes that come in while a commit syncs go together in the next one.
  while (!queued.done) {
    if (committing_) {
      committed_.wait(lock);
      continue;
    }
    // While no commit is under way, a change that is not done is still in the queue, so the batch
    // holds this thread's own change and one round finishes it. If A commits while B and C arrive,
    // B and C wait, then one of them commits both.
    committing_ = true;
    std::vector<QueuedChange*> batch;
    batch.swap(queue_);
    // Let go during the commit so that others can queue meanwhile; that is what fills the next
    // batch.
    lock.unlock();
    CommitTogether(batch);
    lock.lock();
    for (QueuedChange* c : batch) c->done = true;
    committing_ = false;
    // Wakes everyone: those whose change was in the batch return, and one of the rest takes on the
    // next batch.
    committed_.notify_all();
  }
  if (queued.error) std::rethrow_exception(queued.error);
  return result;
}

void SqliteStore::CommitTogether(const std::vector<QueuedChange*>& batch) {
  // Held to the end of the commit, so reads through this store never see a batch half made.
  std::lock_guard lock(mutex_);
  // Gives the whole batch an error but keeps the more exact one a change may already have.
  auto failAll = [&](const std::string& why) {
    for (QueuedChange* c : batch)
      if (!c->error) c->error = std::make_exception_ptr(StoreError("sqlite: " + why));
  };
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here,
  // before any change has been made.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failAll(sqlite3_errmsg(db_));
    return;
  }
  for (QueuedChange* c : batch) {
    // A change that fails takes back its own part only.
    if (sqlite3_exec(db_, "SAVEPOINT one_change", nullptr, nullptr, nullptr) != SQLITE_OK) {
      c->error = std::make_exception_ptr(StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)));
      continue;
    }
    try {
      // The statements a change uses are gone when it returns, so none is still open at the
      // release. A change that returns false, such as adding a player who exists, has not thrown
      // and is released like a successful one.
      c->make();
      Execute("RELEASE one_change");
    } catch (...) {
      c->error = std::current_exception();
      sqlite3_exec(db_, "ROLLBACK TO one_change; RELEASE one_change", nullptr, nullptr, nullptr);
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Changes that went well get the error too, so Durably throws instead of handing out a result
    // that was not stored.
    failAll("the commit failed, nothing of it was kept: " + why);
  }
}

// Throws StoreError when the query cannot be run; returning at all is the good answer.
void SqliteStore::Ping() {
  std::lock_guard lock(mutex_);
  Statement(*this, "SELECT 1").Step();
}

std::optional<std::string> SqliteStore::PlayerForSecret(const std::string& secretHash) {
  std::lock_guard lock(mutex_);
  Statement q(*this, "SELECT id FROM players WHERE secret_hash = ?");
  q.Bind(secretHash);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

bool SqliteStore::AddPlayer(const PlayerRecord& player, const std::string& secretHash) {
  return Durably([&] { return AddPlayerNow(player, secretHash); });
}

// False when the id or the secret's hash is already taken; the row that was there stays unchanged.
bool SqliteStore::AddPlayerNow(const PlayerRecord& player, const std::string& secretHash) {
  Statement q(*this, "INSERT INTO players(id, secret_hash, token_hash, name) VALUES(?, ?, ?, ?)");
  q.Bind(player.id).Bind(secretHash).Bind(player.tokenHash).Bind(player.name);
  return q.Run();
}

std::optional<PlayerRecord> SqliteStore::FindPlayer(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement q(*this, "SELECT name, token_hash FROM players WHERE id = ?");
  q.Bind(playerId);
  if (!q.Step()) return std::nullopt;
  return PlayerRecord{playerId, q.Text(0), q.Text(1)};
}

void SqliteStore::SetToken(const std::string& playerId, const std::string& tokenHash) {
  Durably([&] {
    SetTokenNow(playerId, tokenHash);
    // Only there because Durably needs a value to return. An unknown player changes no row and is
    // not an error.
    return true;
  });
}

void SqliteStore::SetTokenNow(const std::string& playerId, const std::string& tokenHash) {
  Statement(*this, "UPDATE players SET token_hash = ? WHERE id = ?")
      .Bind(tokenHash)
      .Bind(playerId)
      .Run();
}

void SqliteStore::SetName(const std::string& playerId, const std::string& name) {
  // Commits by itself under the lock instead of joining the queue.
  std::lock_guard lock(mutex_);
  Statement(*this, "UPDATE players SET name = ? WHERE id = ?").Bind(name).Bind(playerId).Run();
}

ScoreOutcome SqliteStore::SubmitScore(const ScoreReport& report) {
  return Durably([&] { return SubmitScoreNow(report); });
}

ScoreOutcome SqliteStore::SubmitScoreNow(const ScoreReport& report) {
  // Only a listed score touches the table that ranks are read from; a report in another state
  // waits in the checking table, which has no triggers.
  const char* table = report.state == ScoreState::Listed ? "scores" : "checking_scores";
  // Only a higher score replaces the stored one. With 500 stored, a report of 500 or 400 changes
  // no row and 700 updates it.
  std::string upsert = std::string("INSERT INTO ") + table +
                       "(board, player, score) VALUES(?, ?, ?) ON CONFLICT(board, player) DO "
                       "UPDATE SET score = excluded.score WHERE excluded.score > score";
  Statement write(*this, upsert.c_str());
  write.Bind(report.board).Bind(report.player).Bind(static_cast<long long>(report.score)).Run();
  // Read before any other write on this connection, since it tells about the latest one. Rows
  // changed by the triggers are not counted in it.
  bool improved = sqlite3_changes(db_) > 0;
  Statement read(*this, "SELECT score FROM scores WHERE board = ? AND player = ?");
  read.Bind(report.board).Bind(report.player);
  ScoreOutcome outcome;
  outcome.improved = improved && report.state == ScoreState::Listed;
  // The best is the listed score even when the report went to the checking table, and 0 when the
  // player has none on this board.
  outcome.best = read.Step() ? static_cast<std::int32_t>(read.Integer(0)) : 0;
  outcome.state = report.state;
  return outcome;
}

std::optional<std::int32_t> SqliteStore::CheckingScore(const std::string& board,
                                                       const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT score FROM checking_scores WHERE board = ? AND player = ?");
  q.Bind(board).Bind(playerId);
  if (!q.Step()) return std::nullopt;
  return static_cast<std::int32_t>(q.Integer(0));
}

// Removes the waiting score only if it is no higher than the one checked. When 500 was checked and
// 700 has come in since, the 700 stays to be checked.
void SqliteStore::EndCheck(const std::string& board, const std::string& playerId,
                           std::int32_t score) {
  std::lock_guard lock(mutex_);
  Statement(db_, "DELETE FROM checking_scores WHERE board = ? AND player = ? AND score <= ?")
      .Bind(board)
      .Bind(playerId)
      .Bind(static_cast<long long>(score))
      .Run();
}

// Counts players strictly above the score; COALESCE turns the NULL sum of no rows into 0. The
// caller holds mutex_.
long long SqliteStore::AboveScore(const std::string& board, std::int32_t score) {
  Statement q(*this,
              "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE board = ? AND score > ?");
  q.Bind(board).Bind(static_cast<long long>(score));
  q.Step();
  return q.Integer(0);
}

std::optional<RankedEntry> SqliteStore::RankOf(const std::string& board,
                                               const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement q(*this,
              "SELECT s.score, p.name FROM scores s JOIN players p ON p.id = s.player "
              "WHERE s.board = ? AND s.player = ?");
  q.Bind(board).Bind(playerId);
  if (!q.Step()) return std::nullopt;
  RankedEntry entry{0, playerId, q.Text(1), static_cast<std::int32_t>(q.Integer(0))};
  // Equal scores share a rank: with 900, 700, 700 and 600, both players at 700 get 2 and the one
  // at 600 gets 4.
  entry.rank = AboveScore(board, entry.score) + 1;
  return entry;
}

namespace {

// Expects the columns player, name and score in that order. Ranks stay 0 until AssignRanks fills
// them in.
std::vector<RankedEntry> ReadEntries(auto& q) {
  std::vector<RankedEntry> entries;
  while (q.Step())
    entries.push_back({0, q.Text(0), q.Text(1), static_cast<std::int32_t>(q.Integer(2))});
  return entries;
}

}  // namespace

// Equal scores are listed with the higher player id first. Around uses the same order, so the two
// lists agree.
std::vector<RankedEntry> SqliteStore::Top(const std::string& board, int count) {
  std::lock_guard lock(mutex_);
  Statement q(*this,
              "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player "
              "WHERE s.board = ? ORDER BY s.score DESC, s.player DESC LIMIT ?");
  q.Bind(board).Bind(static_cast<long long>(count));
  auto entries = ReadEntries(q);
  // The list starts at the head of the board, so there is nobody before the first entry.
  AssignRanks(entries, 0, 0);
  return entries;
}

std::vector<RankedEntry> SqliteStore::Around(const std::string& board, const std::string& playerId,
                                             int span) {
  std::lock_guard lock(mutex_);
  Statement own(*this, "SELECT score FROM scores WHERE board = ? AND player = ?");
  own.Bind(board).Bind(playerId);
  // A player without a listed score on this board gets an empty list.
  if (!own.Step()) return {};
  long long score = own.Integer(0);
  // Walks the index outwards from the player: the ones just above, then the player and the
  // ones just below.
  Statement above(*this,
                  "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = "
                  "s.player WHERE s.board = ? AND (s.score, s.player) > (?, ?) "
                  "ORDER BY s.score ASC, s.player ASC LIMIT ?");
  above.Bind(board).Bind(score).Bind(playerId).Bind(static_cast<long long>(span));
  auto entries = ReadEntries(above);
  // Read upwards from the player so that LIMIT keeps the nearest ones; turned round to put the
  // highest first, as in the rest of the list.
  std::reverse(entries.begin(), entries.end());
  Statement below(*this,
                  "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = "
                  "s.player WHERE s.board = ? AND (s.score, s.player) <= (?, ?) "
                  "ORDER BY s.score DESC, s.player DESC LIMIT ?");
  // One more than span because <= takes in the player's own row.
  below.Bind(board).Bind(score).Bind(playerId).Bind(static_cast<long long>(span) + 1);
  for (auto& entry : ReadEntries(below)) entries.push_back(std::move(entry));
  // The first entry's place: everyone above it, and those of equal score with a higher id.
  const RankedEntry& first = entries.front();
  long long aboveFirst = AboveScore(board, first.score);
  Statement ties(*this, "SELECT COUNT(*) FROM scores WHERE board = ? AND score = ? AND player > ?");
  ties.Bind(board).Bind(static_cast<long long>(first.score)).Bind(first.player);
  ties.Step();
  // Place and rank differ among equal scores. With 900 and then c, b and a at 700, a list starting
  // at b has 1 above the score and 1 tie before it: 2 entries stand before b, while 1 player has a
  // better score.
  AssignRanks(entries, aboveFirst + ties.Integer(0), aboveFirst);
  return entries;
}

// Each player has one row per board in scores, so the counts add up to the number of players; an
// empty board gives 0.
long long SqliteStore::PlayerCount(const std::string& board) {
  std::lock_guard lock(mutex_);
  Statement q(*this, "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE board = ?");
  q.Bind(board);
  q.Step();
  return q.Integer(0);
}

double SqliteStore::ReportProgress(const std::string& playerId, const std::string& achievementId,
                                   double percent) {
  return Durably([&] { return ReportProgressNow(playerId, achievementId, percent); });
}

// Progress never goes down: with 60 stored, a report of 40 leaves 60, and 60 is what the read
// returns.
double SqliteStore::ReportProgressNow(const std::string& playerId, const std::string& achievementId,
                                      double percent) {
  Statement write(*this,
                  "INSERT INTO achievements(player, id, percent) VALUES(?, ?, ?) "
                  "ON CONFLICT(player, id) DO UPDATE SET percent = MAX(percent, excluded.percent)");
  write.Bind(playerId).Bind(achievementId).Bind(percent).Run();
  Statement read(*this, "SELECT percent FROM achievements WHERE player = ? AND id = ?");
  read.Bind(playerId).Bind(achievementId);
  read.Step();
  return read.Real(0);
}

std::map<std::string, double> SqliteStore::Achievements(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  Statement q(*this, "SELECT id, percent FROM achievements WHERE player = ?");
  q.Bind(playerId);
  std::map<std::string, double> progress;
  while (q.Step()) progress[q.Text(0)] = q.Real(1);
  return progress;
}

long long SqliteStore::CountRequest(const std::string& key, int windowSeconds) {
  std::lock_guard lock(mutex_);
  // Whole windows since the epoch, so windowSeconds must not be 0. With 60, seconds 120 to 179 are
  // all window 2 and second 180 starts window 3.
  long long window = NowSeconds() / windowSeconds;
  // A counter is not worth a disk sync: a machine going down only forgives a few requests.
  // The next synced commit takes this one to disk as well.
  Statement(*this, "PRAGMA synchronous=OFF").Run();
  struct SyncAgain {
    SqliteStore& store;
    ~SyncAgain() { Statement(store, "PRAGMA synchronous=FULL").Run(); }
  } syncAgain{*this};
  // One row per key: a new window overwrites the old one and starts again at 1. Both assignments
  // see the row as it was, so setting window does not disturb the CASE. RETURNING gives the new
  // count without a second query.
  Statement q(*this,
              "INSERT INTO request_counts(key, window, count) VALUES(?, ?, 1) "
              "ON CONFLICT(key) DO UPDATE SET count = CASE WHEN window = excluded.window "
              "THEN count + 1 ELSE 1 END, window = excluded.window RETURNING count");
  q.Bind(key).Bind(window);
  q.Step();
  return q.Integer(0);
}

// One transaction for the whole list, so it is kept entirely or not at all. Unlike SubmitScoreNow
// it overwrites a higher score with a lower one, and it uses the board given here, not the one in
// each report.
void SqliteStore::LoadScores(const std::string& board, const std::vector<ScoreReport>& scores) {
  std::lock_guard lock(mutex_);
  Execute("BEGIN");
  try {
    Statement player(*this,
                     "INSERT OR IGNORE INTO players(id, secret_hash, token_hash, name) "
                     "VALUES(?, ?, '', ?)");
    // An upsert, not a replace: the counts' triggers see an update, never a hidden delete.
    Statement score(*this,
                    "INSERT INTO scores(board, player, score) VALUES(?, ?, ?) ON CONFLICT(board, "
                    "player) DO UPDATE SET score = excluded.score");
    for (const ScoreReport& s : scores) {
      // Players already there are left alone. The secret's hash must be unique, so it is made from
      // the id; the name is the first 16 bytes of the id.
      player.Reset().Bind(s.player).Bind("loaded " + s.player).Bind(s.player.substr(0, 16)).Run();
      score.Reset().Bind(board).Bind(s.player).Bind(static_cast<long long>(s.score)).Run();
    }
    Execute("COMMIT");
  } catch (...) {
    Execute("ROLLBACK");
    throw;
  }
}

}  // namespace tw::server
