/*
 * Keeps scores and achievement progress in an SQLite file. The constructor opens it, creates
 * missing tables and prepares four statements that live until Close; each read or write wraps one
 * of them in a Statement, which binds the values, steps and resets. SQLite errors go through Fail
 * and are thrown as GamesDatabaseError. The prepared statements are shared by all calls, so two
 * uses of the same one must not overlap.
 */
#include "platform/sdk/games_database.h"

#include <sqlite3.h>

namespace tw::sdk {

namespace {

// The primary keys allow one row for a player on a leaderboard and one for an achievement; the ON
// CONFLICT clauses below need them.
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    "  leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    "  PRIMARY KEY (leaderboard, player));"
    "CREATE TABLE IF NOT EXISTS achievement_progress ("
    "  achievement TEXT PRIMARY KEY, percent REAL NOT NULL);";

// In the update, score is the stored value and excluded.score the one sent: with 245 stored, 200
// leaves 245 and 300 replaces it.
constexpr const char* kSubmitScore =
    "INSERT INTO leaderboard_scores (leaderboard, player, score) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (leaderboard, player) DO UPDATE SET score = MAX(score, excluded.score)";
// The second sort key gives equal scores a fixed order. SQLite takes a negative LIMIT as no limit.
constexpr const char* kTopScores =
    "SELECT player, score FROM leaderboard_scores WHERE leaderboard = ?1 "
    "ORDER BY score DESC, player ASC LIMIT ?2";
constexpr const char* kSetProgress =
    "INSERT INTO achievement_progress (achievement, percent) VALUES (?1, ?2) "
    "ON CONFLICT (achievement) DO UPDATE SET percent = MAX(percent, excluded.percent)";
constexpr const char* kProgress = "SELECT percent FROM achievement_progress WHERE achievement = ?1";

}  // namespace

// One use of a prepared statement: its values are bound here and it is reset afterwards, so
// the next use starts clean whatever happened in this one.
class GamesDatabase::Statement {
 public:
  Statement(const GamesDatabase& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  // Runs after an exception too. Until the reset, a query left on a row, as Progress leaves it,
  // would stay open and refuse new bindings.
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not live until Step.
    // Parameters count from 1, result columns from 0.
    Check(sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, long long value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // A write without rows ends in SQLITE_DONE at its first step, so one Step call carries out a
    // whole insert.
    if (rc != SQLITE_DONE) db_.Fail("cannot use");
    return false;
  }
  long long Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const {
    const unsigned char* text = sqlite3_column_text(stmt_, col);
    return text ? reinterpret_cast<const char*>(text) : "";
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) db_.Fail("cannot use");
  }
  const GamesDatabase& db_;
  sqlite3_stmt* stmt_;
};

GamesDatabase::GamesDatabase(std::filesystem::path file) : file_(std::move(file)) {
  // A link in the file's place (even a dangling one) would have the database written elsewhere.
  if (std::filesystem::is_symlink(file_))
    throw GamesDatabaseError("cannot open games service database " + file_.string() +
                             ": it is a symbolic link");
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    if (rc != SQLITE_OK) Fail("cannot open");
    // Waits up to 100 ms for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 100);
    // Reports are written on the main thread: with a write-ahead log each one costs a small
    // part of a frame; a crash of the game loses nothing written, a power cut the last few.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      Fail("cannot set up");
    if (sqlite3_exec(db_, kCreateTables, nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail("cannot set up");
    // Prepared after the tables are made, as SQLite refuses to prepare a statement on a missing
    // table.
    submitScore_ = Prepare(kSubmitScore);
    topScores_ = Prepare(kTopScores);
    setProgress_ = Prepare(kSetProgress);
    progress_ = Prepare(kProgress);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handles are released here.
    Close();
    throw;
  }
}

GamesDatabase::~GamesDatabase() { Close(); }

// Also works on a half-built object, since SQLite ignores null in both calls. Statements go first:
// with any left, sqlite3_close_v2 would keep the connection alive.
void GamesDatabase::Close() {
  for (sqlite3_stmt* stmt : {submitScore_, topScores_, setProgress_, progress_})
    sqlite3_finalize(stmt);
  submitScore_ = topScores_ = setProgress_ = progress_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void GamesDatabase::Fail(const std::string& what) const {
  // A failed open normally still leaves a handle that holds the error; it is null only when SQLite
  // had no memory for one.
  throw GamesDatabaseError(what + " games service database " + file_.string() + ": " +
                           (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

sqlite3_stmt* GamesDatabase::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    Fail("cannot read");
  return stmt;
}

void GamesDatabase::SubmitScore(const std::string& leaderboard, const std::string& player,
                                long long score) {
  // The temporary lives to the end of the whole expression, so the reset comes after Step.
  Statement(*this, submitScore_).Bind(1, leaderboard).Bind(2, player).Bind(3, score).Step();
}

std::vector<LeaderboardEntry> GamesDatabase::TopScores(const std::string& leaderboard,
                                                       int limit) const {
  Statement query(*this, topScores_);
  query.Bind(1, leaderboard).Bind(2, static_cast<long long>(limit));
  std::vector<LeaderboardEntry> entries;
  while (query.Step()) entries.push_back({query.Text(0), query.Int(1)});
  return entries;
}

void GamesDatabase::SetProgress(const std::string& achievement, double percent) {
  Statement(*this, setProgress_).Bind(1, achievement).Bind(2, percent).Step();
}

double GamesDatabase::Progress(const std::string& achievement) const {
  Statement query(*this, progress_);
  query.Bind(1, achievement);
  // No row means no report yet. The value is read before query's destructor resets the statement.
  return query.Step() ? query.Real(0) : 0;
}

}  // namespace tw::sdk
