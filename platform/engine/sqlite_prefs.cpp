#include "platform/engine/sqlite_prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/local_time.h"
#include "platform/engine/recycling_heap.h"
#include "platform/engine/store_checkpointer.h"
#include "platform/log.h"

// Durability. The file is in WAL mode with synchronous=NORMAL. A commit appends the transaction to
// the -wal file with write() before COMMIT returns, so once Flush() returns the frame is in the
// operating system's page cache: a killed process (SIGKILL, crash) loses nothing committed, and
// the next open replays the WAL. Only a power cut or kernel crash can drop the last few commits,
// and even then SQLite's checksummed WAL frames roll the file back to an earlier, whole frame, so
// it is never unreadable. synchronous=FULL would add an fsync per frame for that rare case, which
// costs milliseconds a frame on ordinary disks. The syncs that copying the log back into the
// file takes happen on a thread of their own (store_checkpointer.h), never in a frame's commit.

namespace tw {

namespace {
// SQLite allocates from the recycling heap, so that a frame's commit reuses the blocks the last
// one freed instead of asking the system. It can only be switched before SQLite starts; when
// something else started it first, it keeps its own heap. Sanitized builds keep the system heap.

void* SqliteMalloc(int size) { return recycling_heap::Allocate(static_cast<size_t>(size)); }
void SqliteFree(void* block) { recycling_heap::Free(block); }
int SqliteSize(void* block) { return static_cast<int>(recycling_heap::Capacity(block)); }
int SqliteRoundUp(int size) {
  return static_cast<int>(recycling_heap::RoundUp(static_cast<size_t>(size)));
}
void* SqliteRealloc(void* block, int size) {
  if (recycling_heap::Capacity(block) >= static_cast<size_t>(size)) return block;
  void* larger = recycling_heap::Allocate(static_cast<size_t>(size));
  std::memcpy(larger, block, recycling_heap::Capacity(block));
  recycling_heap::Free(block);
  return larger;
}
int SqliteInit(void*) { return SQLITE_OK; }
void SqliteShutdown(void*) {}

void UseRecyclingHeapForSqlite() {
  static const bool once = [] {
    static const sqlite3_mem_methods methods = {SqliteMalloc,   SqliteFree,    SqliteRealloc,
                                                SqliteSize,     SqliteRoundUp, SqliteInit,
                                                SqliteShutdown, nullptr};
    if (!recycling_heap::kUnderAddressSanitizer) sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    return true;
  }();
  (void)once;
}
}  // namespace
namespace fs = std::filesystem;

namespace {

// The one table of the store. Compared verbatim with the file's schema: anything else is a layout
// this game does not know. WITHOUT ROWID keeps the table in one b-tree, so a frame's commit
// usually touches a single page.
constexpr char kCreateTable[] =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr char kUpsert[] =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Codes of the type column.
constexpr int kIntCode = 0;
constexpr int kFloatCode = 1;

// The files SQLite may keep beside a database; they belong to it and move aside with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

const char* TypeName(PrefType type) { return type == PrefType::Int ? "int" : "float"; }

// What went wrong, in the operating system's words when it was the system that refused (no
// space left on device, read-only file system, permission denied), else in SQLite's.
std::string Reason(sqlite3* db, int rc) {
  // A write cut short by the limit on file size (ulimit -f) leaves SQLite's own errno at 0 and
  // its text at "disk I/O error"; the write's errno still says what happened.
  const int lastErrno = errno;
  if (db && sqlite3_system_errno(db) != 0) return std::strerror(sqlite3_system_errno(db));
  if ((rc & 0xff) == SQLITE_IOERR && lastErrno == EFBIG)
    return "File too large (the limit on file size, ulimit -f, is reached)";
  if ((rc & 0xff) == SQLITE_FULL) return std::strerror(ENOSPC);  // found by SQLite, no errno
  if (db && rc == SQLITE_OK) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  return fs::path(file.string() + suffix);
}

// The file's content cannot be this game's store; `reason` says why.
struct UnusableFile {
  std::string reason;
};

// One key's row cannot be read as a value of the game; the other keys are still good.
struct BadValue {
  std::string reason;
};

std::string HexBlob(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "x'";
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex + "'";
}

// How a key is named in messages and in badKeys(): a blob in SQL's notation.
std::string KeyName(const PrefRowKey& key) { return key.isText ? key.bytes : HexBlob(key.bytes); }

// Owns a statement of the read-only connection used to check a file.
class Query {
 public:
  Query(sqlite3* db, const char* sql, const fs::path& file) : db_(db), file_(file) {
    Check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool Next() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Check(rc);
    return false;
  }
  int Type(int col) const { return sqlite3_column_type(stmt_, col); }
  sqlite3_int64 Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const {
    const unsigned char* text = sqlite3_column_text(stmt_, col);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  PrefRowKey Key(int col) const {
    if (Type(col) == SQLITE_TEXT) return {Text(col), true};
    const void* blob = sqlite3_column_blob(stmt_, col);
    const int size = sqlite3_column_bytes(stmt_, col);
    return {blob ? std::string(static_cast<const char*>(blob), static_cast<size_t>(size)) : "",
            false};
  }

 private:
  // A damaged or foreign file is the file's fault; anything else (no permission, I/O error) is
  // the machine's, and moving the file aside would not help.
  void Check(int rc) {
    if (rc == SQLITE_OK) return;
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB) throw UnusableFile{"it is not an SQLite database"};
    if (primary == SQLITE_CORRUPT) throw UnusableFile{"it is damaged (" + Message() + ")"};
    throw PrefStoreError("cannot read preferences file " + file_.string() + ": " + Reason(db_, rc));
  }
  std::string Message() const { return sqlite3_errmsg(db_); }

  sqlite3* db_;
  const fs::path& file_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// A row as read from the file, before it becomes one of the store's values.
struct StoredValue {
  PrefType type;
  sqlite3_int64 i;
  double f;
};

// What the start-up read from a file.
struct StoreFileContent {
  bool hasTable = false;  // false: an empty database, to be set up as a fresh store
  std::vector<std::pair<std::string, StoredValue>> rows;
  std::vector<std::pair<PrefRowKey, std::string>> badRows;  // key, what is wrong with it
};
using FileContent = StoreFileContent;

namespace {

// Checks one row and turns it into a value, or says what is wrong with it.
StoredValue ReadRow(const Query& row, const PrefCatalogue& catalogue) {
  if (row.Type(0) != SQLITE_TEXT)
    throw BadValue{"key " + KeyName(row.Key(0)) + " is not text, so the game cannot name it"};
  std::string key = row.Text(0);
  std::string where = "key '" + key + "' ";
  if (row.Type(1) != SQLITE_INTEGER || (row.Int(1) != kIntCode && row.Int(1) != kFloatCode))
    throw BadValue{where + "has an unknown type code '" + row.Text(1) + "'"};
  PrefType type = row.Int(1) == kIntCode ? PrefType::Int : PrefType::Float;

  auto known = catalogue.find(key);
  if (known != catalogue.end() && known->second != type)
    throw BadValue{where + "is stored as " + TypeName(type) + " but the game keeps it as " +
                   TypeName(known->second)};

  if (type == PrefType::Int) {
    if (row.Type(2) != SQLITE_INTEGER)
      throw BadValue{where + "is an int but its value '" + row.Text(2) + "' is not an integer"};
    sqlite3_int64 v = row.Int(2);
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
      throw BadValue{where + "holds " + std::to_string(v) + ", outside the 32-bit range"};
    return {type, v, 0};
  }
  if (row.Type(2) != SQLITE_FLOAT)
    throw BadValue{where + "is a float but its value '" + row.Text(2) + "' is not a real"};
  double v = row.Real(2);
  // Every float is exactly a double; a double that is no float was not written by this game.
  if (static_cast<double>(static_cast<float>(v)) != v)
    throw BadValue{where + "holds " + row.Text(2) + ", which is not a 32-bit float"};
  return {type, 0, v};
}

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

Connection Open(const fs::path& file, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  Connection owner(db, &sqlite3_close_v2);
  if (rc != SQLITE_OK)
    throw PrefStoreError("cannot open preferences file " + file.string() + ": " + Reason(db, rc));
  return owner;
}

// A game killed in the middle of a write in rollback-journal mode (as when a new store switches
// to WAL) leaves a hot journal, which only a connection that may write can roll back: a read-only
// one is refused, at every start. Reading once through a writing connection rolls it back to the
// file's last whole state, as any opener of the file would; nothing else is written.
Connection OpenForReading(const fs::path& file) {
  Connection db = Open(file, SQLITE_OPEN_READONLY);
  int rc = sqlite3_exec(db.get(), "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
  if ((rc & 0xff) != SQLITE_READONLY) return db;
  db.reset();
  Connection writer = Open(file, SQLITE_OPEN_READWRITE);
  sqlite3_exec(writer.get(), "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
  writer.reset();
  return Open(file, SQLITE_OPEN_READONLY);
}

// Reads the store through a read-only connection, so that nothing is written into a file that
// may have to be moved aside as it is. Read-only (not immutable) so that frames still in the
// -wal file of a killed session count.
FileContent ReadStoreFile(const fs::path& file, const PrefCatalogue& catalogue) {
  Connection owner = OpenForReading(file);
  sqlite3* db = owner.get();

  FileContent content;
  std::vector<std::string> otherObjects;
  Query schema(db, "SELECT type, name, sql FROM sqlite_schema", file);
  std::string tableSql;
  while (schema.Next()) {
    if (schema.Text(1) == "prefs" && schema.Text(0) == "table") {
      content.hasTable = true;
      tableSql = schema.Text(2);
    } else {
      otherObjects.push_back(schema.Text(0) + " '" + schema.Text(1) + "'");
    }
  }
  Query version(db, "PRAGMA user_version", file);
  version.Next();
  sqlite3_int64 userVersion = version.Int(0);

  bool empty = !content.hasTable && otherObjects.empty();
  if (empty && userVersion == 0) return content;
  if (userVersion != SqlitePrefStore::kSchemaVersion)
    throw UnusableFile{"it has schema version " + std::to_string(userVersion) +
                       ", this game reads version " +
                       std::to_string(SqlitePrefStore::kSchemaVersion)};
  if (!otherObjects.empty()) throw UnusableFile{"it has an unknown " + otherObjects.front()};
  if (!content.hasTable) throw UnusableFile{"it has no prefs table"};
  if (tableSql != kCreateTable)
    throw UnusableFile{"its prefs table has an unknown layout: " + tableSql};

  Query check(db, "PRAGMA quick_check", file);
  if (check.Next() && check.Text(0) != "ok")
    throw UnusableFile{"it is damaged (" + check.Text(0) + ")"};

  Query rows(db, "SELECT key, type, value FROM prefs", file);
  while (rows.Next()) {
    try {
      content.rows.emplace_back(rows.Text(0), ReadRow(rows, catalogue));
    } catch (const BadValue& bad) {
      content.badRows.emplace_back(rows.Key(0), bad.reason);
    }
  }
  return content;
}

std::string LocalTimestamp() { return LocalTimeText("%Y%m%d-%H%M%S"); }

bool AnyOfGroupExists(const fs::path& file) {
  if (fs::exists(file)) return true;
  for (const char* suffix : kCompanionSuffixes)
    if (fs::exists(WithSuffix(file, suffix))) return true;
  return false;
}

// prefs.db.bad-20261223-091500, then -2, -3... so that no earlier bad file is overwritten.
fs::path FreeBadName(const fs::path& file) {
  fs::path base = WithSuffix(file, ".bad-" + LocalTimestamp());
  fs::path name = base;
  for (int counter = 2; AnyOfGroupExists(name); ++counter)
    name = WithSuffix(base, "-" + std::to_string(counter));
  return name;
}

void Copy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, error);
  if (error)
    throw PrefStoreError("cannot keep a copy of preferences file " + from.string() + " as " +
                         to.string() + ": " + error.message());
}

void Rename(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error)
    throw PrefStoreError("cannot move bad preferences file " + from.string() + " to " +
                         to.string() + ": " + error.message());
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(fs::path file, PrefCatalogue catalogue)
    : catalogue_(std::move(catalogue)) {
  UseRecyclingHeapForSqlite();
  // Absolute, so that every message names the file unmistakably.
  std::error_code noCurrentFolder;
  file_ = fs::absolute(file, noCurrentFolder);
  if (noCurrentFolder) file_ = std::move(file);
  std::error_code error;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), error);
  if (error)
    throw PrefStoreError("cannot create the folder of preferences file " + file_.string() + ": " +
                         error.message());
  OpenValidOrMoveAside();
}

SqlitePrefStore::~SqlitePrefStore() {
  Flush();
  Close();
}

void SqlitePrefStore::OpenValidOrMoveAside() {
  // A link in the file's place (even a dangling one) would have the store written elsewhere.
  if (fs::is_symlink(file_))
    throw PrefStoreError("preferences file " + file_.string() +
                         " is a symbolic link; the game writes only a file of its own there");
  // SQLite makes its -wal and -shm files beside the store, even to read it; where the folder
  // refuses that it says only "attempt to write a readonly database".
  if (const fs::path folder = file_.parent_path(); access(folder.c_str(), W_OK | X_OK) != 0) {
    throw PrefStoreError("cannot write preferences file " + file_.string() + ": its folder " +
                         folder.string() + " is read-only or not writable (" +
                         std::strerror(errno) + ")");
  }
  // A FIFO or a folder where SQLite keeps its log would take the session's changes nowhere.
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path companion = WithSuffix(file_, suffix);
    const fs::file_status status = fs::symlink_status(companion);
    if (fs::exists(status) && !fs::is_regular_file(status))
      throw PrefStoreError("preferences file " + file_.string() + " has a " + suffix +
                           " file that is not a regular file: " + companion.string());
  }
  bool fresh = true;
  if (fs::exists(file_)) {
    if (!fs::is_regular_file(file_))
      throw PrefStoreError("preferences file " + file_.string() + " is not a regular file");
    std::vector<fs::path> companionsBefore;
    for (const char* suffix : kCompanionSuffixes)
      if (fs::exists(WithSuffix(file_, suffix)))
        companionsBefore.push_back(WithSuffix(file_, suffix));
    fresh = fs::exists(WithSuffix(file_, "-journal")) ? ReadWithJournal(companionsBefore)
                                                      : ReadAsItIs(companionsBefore);
  }
  try {
    OpenForWriting(fresh);
    DeleteBadKeys();
  } catch (...) {
    Close();
    throw;
  }
}

namespace {

// What a look at the file found: its content, or why it cannot be a store.
struct Judgement {
  std::optional<FileContent> content;
  std::string unusable;
  bool hasStore() const { return content && content->hasTable; }
};

Judgement Judge(const fs::path& file, const PrefCatalogue& catalogue) {
  try {
    return {ReadStoreFile(file, catalogue), ""};
  } catch (const UnusableFile& bad) {
    return {std::nullopt, bad.reason};
  }
}

void RemoveGroup(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  for (const char* suffix : kCompanionSuffixes) fs::remove(WithSuffix(file, suffix), ignored);
}

}  // namespace

bool SqlitePrefStore::ReadAsItIs(const std::vector<fs::path>& companionsBefore) {
  Judgement found = Judge(file_, catalogue_);
  if (!found.content) {
    MoveAside(companionsBefore, found.unusable);
    return true;
  }
  Take(*found.content);
  if (!found.content->badRows.empty()) CopyAside(companionsBefore, found.content->badRows);
  return !found.content->hasTable;
}

// Reading rolls a hot journal back into the file: the one write that happens before the file is
// judged. A journal that is not the file's own (another database's, copied beside it) would
// overwrite the store with that database's pages, so the file and its journal are kept as they
// are before anything touches them. The game's own writes in rollback mode are only a new store's
// first, so a rollback that leaves no store where the file alone holds one was not the file's own.
bool SqlitePrefStore::ReadWithJournal(const std::vector<fs::path>& companionsBefore) {
  const fs::path kept = FreeBadName(file_);
  for (const fs::path& member : companionsBefore)
    Copy(member, WithSuffix(kept, member.string().substr(file_.string().size())));
  Copy(file_, kept);

  Judgement rolledBack = Judge(file_, catalogue_);
  if (rolledBack.hasStore()) {
    Take(*rolledBack.content);
    if (rolledBack.content->badRows.empty())
      RemoveGroup(kept);  // the file's own journal: its last whole state is the store
    else
      KeptAside(kept, rolledBack.content->badRows);
    return false;
  }

  // The file as it was, and no journal to roll back again: its copy is kept.
  std::error_code error;
  fs::remove(WithSuffix(file_, "-journal"), error);
  if (!error) fs::copy_file(kept, file_, fs::copy_options::overwrite_existing, error);
  if (error)
    throw PrefStoreError("cannot put back preferences file " + file_.string() + " from " +
                         kept.string() + ": " + error.message());
  Judgement asItWas = Judge(file_, catalogue_);
  if (asItWas.hasStore()) {
    Take(*asItWas.content);
    movedAsideTo_ = kept;
    log::Error("preferences file " + file_.string() + " has a journal that is not its own (" +
               (rolledBack.content ? std::string("rolled back, the file holds no store")
                                   : "rolled back, " + rolledBack.unusable) +
               "); kept the file and the journal as " + kept.string() +
               " and opened the file as it was without it");
    if (!asItWas.content->badRows.empty()) KeptAside(kept, asItWas.content->badRows);
    return false;
  }
  if (rolledBack.content && asItWas.content) {
    RemoveGroup(kept);  // a new store cut short as it was set up: nothing was in it
    return true;
  }
  RemoveGroup(file_);
  movedAsideTo_ = kept;
  log::Error("preferences file " + file_.string() +
             " is unusable: " + (asItWas.content ? rolledBack.unusable : asItWas.unusable) +
             "; moved it to " + kept.string() + " and starting with fresh preferences");
  return true;
}

void SqlitePrefStore::Take(const StoreFileContent& content) {
  for (const auto& [key, stored] : content.rows)
    values_[key] =
        Value{stored.type, static_cast<std::int32_t>(stored.i), static_cast<float>(stored.f)};
}

// Only some keys are bad: the file keeps the good ones and a copy of it as it was is kept aside.
void SqlitePrefStore::CopyAside(const std::vector<fs::path>& companionsBefore,
                                const std::vector<std::pair<PrefRowKey, std::string>>& badRows) {
  fs::path target = FreeBadName(file_);
  Copy(file_, target);
  for (const fs::path& companion : companionsBefore)
    if (fs::exists(companion))
      Copy(companion, WithSuffix(target, companion.string().substr(file_.string().size())));
  KeptAside(target, badRows);
}

void SqlitePrefStore::KeptAside(const fs::path& copy,
                                const std::vector<std::pair<PrefRowKey, std::string>>& badRows) {
  movedAsideTo_ = copy;
  std::string reasons;
  for (const auto& [key, reason] : badRows) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
    badKeys_.push_back(KeyName(key));
    badRowKeys_.push_back(key);
  }
  log::Error("preferences file " + file_.string() + " has bad values: " + reasons +
             "; kept a copy of it as " + copy.string() + " and dropped only those keys");
}

void SqlitePrefStore::DeleteBadKeys() {
  if (badRowKeys_.empty()) return;
  sqlite3_stmt* remove = nullptr;
  Prepare("DELETE FROM prefs WHERE key = ?1", &remove);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(remove, &sqlite3_finalize);
  Exec("BEGIN IMMEDIATE");
  for (const PrefRowKey& key : badRowKeys_) {
    if (key.isText)
      sqlite3_bind_text(remove, 1, key.bytes.data(), static_cast<int>(key.bytes.size()),
                        SQLITE_STATIC);
    else
      sqlite3_bind_blob(remove, 1, key.bytes.data(), static_cast<int>(key.bytes.size()),
                        SQLITE_STATIC);
    if (int rc = sqlite3_step(remove); rc != SQLITE_DONE) ThrowWriteError("cannot write", rc);
    sqlite3_reset(remove);
  }
  Exec("COMMIT");
}

void SqlitePrefStore::MoveAside(const std::vector<fs::path>& companionsBefore,
                                const std::string& reason) {
  // Reading may have left an index (-shm) that was not there; it is ours, not part of the file.
  for (const char* suffix : kCompanionSuffixes) {
    fs::path companion = WithSuffix(file_, suffix);
    bool wasThere = std::find(companionsBefore.begin(), companionsBefore.end(), companion) !=
                    companionsBefore.end();
    std::error_code ignored;
    if (!wasThere) fs::remove(companion, ignored);
  }
  fs::path target = FreeBadName(file_);
  Rename(file_, target);
  for (const fs::path& companion : companionsBefore)
    if (fs::exists(companion))
      Rename(companion, WithSuffix(target, companion.string().substr(file_.string().size())));
  movedAsideTo_ = target;
  log::Error("preferences file " + file_.string() + " is unusable: " + reason + "; moved it to " +
             target.string() + " and starting with fresh preferences");
}

namespace {
// The game's connection and the checkpointer's share the file. "unix-excl" locks the file for
// this process alone, as a whole, and keeps the log's index in the process's memory, where both
// connections find it: no -shm file, and another program is told the file is busy. Where the
// checkpoints are done on the game's connection, that one connection keeps the file locked.
#if TW_STORE_CHECKPOINTS_INLINE
constexpr const char* kWritingVfs = nullptr;
#else
constexpr const char* kWritingVfs = "unix-excl";
#endif

// The log is started again from its beginning after each checkpoint; a log that grew past this
// (the checkpoints failing for a while) is cut back to it then.
constexpr int kLogSizeLimit = 1 << 20;

// The page size a new store is made with. A frame's commit changes one key as a rule, and so one
// page, which it writes to the log whole with its frame header: at SQLite's usual 4 KiB a one-key
// commit wrote two of the system's pages and spent most of its time in the kernel making room
// for them, at 512 bytes it writes under one, and checksums an eighth as much. The store's few
// dozen short rows fit in a handful of such pages. A store made earlier keeps the size it has.
constexpr int kNewStorePageSize = 512;
}  // namespace

int SqlitePrefStore::OnCommitted(void* self, sqlite3*, const char*, int logPages) {
  static_cast<SqlitePrefStore*>(self)->logPages_ = logPages;
  return SQLITE_OK;
}

void SqlitePrefStore::OpenForWriting(bool fresh) {
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kWritingVfs);
  if (rc != SQLITE_OK) ThrowWriteError("cannot open", rc);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    // SQLite opened it for reading only; the system says why writing is refused.
    std::string reason = access(file_.c_str(), W_OK) != 0 ? std::strerror(errno) : "read-only";
    throw PrefStoreError("cannot write preferences file " + file_.string() + ": " + reason);
  }
  // A program still reading the file as the game starts is waited for briefly.
  sqlite3_busy_timeout(db_, 100);
  // Before anything is written: the first write fixes the page size.
  if (fresh) Exec(("PRAGMA page_size=" + std::to_string(kNewStorePageSize)).c_str());
#if TW_STORE_CHECKPOINTS_INLINE
  Exec("PRAGMA locking_mode=EXCLUSIVE");
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
#else
  Exec("PRAGMA journal_mode=WAL");
  // A commit in WAL mode syncs nothing at NORMAL either; what OFF spares is the sync of the log
  // when a commit starts it again from its beginning, which the checkpointer has already done
  // for it: it syncs the log it empties. Its own connection syncs as NORMAL.
  Exec("PRAGMA synchronous=OFF");
#endif
  // No commit checkpoints: the checkpointer does, off the frame.
  Exec("PRAGMA wal_autocheckpoint=0");
  Exec(("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit)).c_str());
  if (fresh) {
    Exec("BEGIN IMMEDIATE");
    Exec(kCreateTable);
    Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    Exec("COMMIT");
  } else {
    // Takes the write lock once, so that a folder where the -wal file cannot be made shows now.
    Exec("BEGIN IMMEDIATE");
    Exec("COMMIT");
  }
  // The upsert is made at the first write (WriteDirtyKeys): a returning player's first frames
  // write nothing, and making it runs SQLite's code for INSERT and UPDATE for the first time,
  // which the browser compiles on the way to the first frame.
  Prepare("BEGIN", &begin_);
  Prepare("COMMIT", &commit_);
  Prepare("ROLLBACK", &rollback_);
  checkpointer_ = std::make_unique<StoreCheckpointer>(db_, file_, kWritingVfs);
  if (checkpointer_->opened() != SQLITE_OK)
    throw PrefStoreError(
        "cannot open preferences file " + file_.string() +
        " a second time, to copy its log back into it: " + sqlite3_errstr(checkpointer_->opened()));
  sqlite3_wal_hook(db_, &SqlitePrefStore::OnCommitted, this);
}

void SqlitePrefStore::Exec(const char* sql) {
  if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
    ThrowWriteError("cannot write", rc);
}

void SqlitePrefStore::Prepare(const char* sql, sqlite3_stmt** stmt) {
  if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
      rc != SQLITE_OK)
    ThrowWriteError("cannot prepare writing to", rc);
}

void SqlitePrefStore::ThrowWriteError(const std::string& what, int rc) {
  throw PrefStoreError(what + " preferences file " + file_.string() + ": " +
                       (db_ ? Reason(db_, rc) : "out of memory"));
}

void SqlitePrefStore::Close() {
  checkpointer_.reset();  // before the game's connection, which copies what is left as it closes
  // and may sync now: the game is over.
  if (db_) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* stmt : {begin_, upsert_, commit_, rollback_}) sqlite3_finalize(stmt);
  begin_ = upsert_ = commit_ = rollback_ = nullptr;
  sqlite3_close_v2(db_);  // the last connection checkpoints the WAL into the file
  db_ = nullptr;
}

int SqlitePrefStore::GetInt(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == PrefType::Int ? it->second.i : 0;
}

float SqlitePrefStore::GetFloat(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == PrefType::Float ? it->second.f : 0.0f;
}

bool SqlitePrefStore::HasKey(std::string_view key) const { return values_.contains(key); }

void SqlitePrefStore::SetInt(const std::string& key, int value) {
  Set(key, Value{PrefType::Int, value, 0});
}

void SqlitePrefStore::SetFloat(const std::string& key, float value) {
  // SQLite stores NaN as NULL, which the next start could not read back as a float.
  if (std::isnan(value)) {
    log::Error("preference '" + key + "' cannot hold NaN; the write is ignored");
    return;
  }
  Set(key, Value{PrefType::Float, 0, value});
}

void SqlitePrefStore::Set(const std::string& key, Value value) {
  // Writing a known key with the other type would make the file unusable at the next start.
  auto known = catalogue_.find(key);
  if (known != catalogue_.end() && known->second != value.type) {
    log::Error(std::string("preference '") + key + "' is " + TypeName(known->second) +
               ", a write as " + TypeName(value.type) + " is ignored");
    return;
  }
  // Kept by its place in the map, so a frame that writes known keys allocates nothing.
  auto [it, added] = values_.try_emplace(key);
  const bool wasDirty = it->second.dirty;
  it->second = value;
  it->second.dirty = true;
  if (!wasDirty) dirty_.push_back(&*it);
}

void SqlitePrefStore::Flush() {
  if (dirty_.empty() || !db_) return;
  int rc;
  {
    // The checkpointer empties the log only between two writes, never during one.
    const auto writing = checkpointer_->Writing();
    rc = WriteDirtyKeys();
    lastWriteError_ = rc == SQLITE_OK ? "" : Reason(db_, rc);  // before a rollback changes errno
    if (rc == SQLITE_OK) {
      checkpointer_->Committed(logPages_);
    } else if (!sqlite3_get_autocommit(db_)) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
  }
  if (rc == SQLITE_OK) {
    for (auto* entry : dirty_) entry->second.dirty = false;
    dirty_.clear();
    ++commits_;
    if (flushFailing_) log::Info("writing preferences file " + file_.string() + " works again");
    flushFailing_ = false;
    return;
  }
  // The keys stay dirty and the next frame tries again; one line for the whole failing stretch.
  if (!flushFailing_)
    log::Error("cannot write preferences file " + file_.string() + ": " + lastWriteError_ +
               "; will keep trying");
  flushFailing_ = true;
}

void SqlitePrefStore::AtQuietMoment() {
  if (checkpointer_) checkpointer_->Settle();
}

long long SqlitePrefStore::logsEmptied() const {
  return checkpointer_ ? checkpointer_->emptied() : 0;
}

bool SqlitePrefStore::WaitForCheckpoints(std::chrono::milliseconds limit) {
  return !checkpointer_ || checkpointer_->WaitUntilIdle(limit);
}

long long SqlitePrefStore::checkpoints() const {
  return checkpointer_ ? checkpointer_->checkpoints() : 0;
}

int SqlitePrefStore::WriteDirtyKeys() {
  auto run = [](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  if (!upsert_) {
    // Failing, it fails as a write does: the keys stay dirty and the next frame tries again.
    int rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // A frame that changed one key (most change only the balance) writes it in a statement that is
  // a transaction of its own, which spares running BEGIN and COMMIT.
  const bool oneStatement = dirty_.size() == 1;
  if (!oneStatement)
    if (int rc = run(begin_); rc != SQLITE_OK) return rc;
  for (const auto* entry : dirty_) {
    const std::string& key = entry->first;
    const Value& value = entry->second;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.type == PrefType::Int) {
      sqlite3_bind_int(upsert_, 2, kIntCode);
      sqlite3_bind_int(upsert_, 3, value.i);
    } else {
      sqlite3_bind_int(upsert_, 2, kFloatCode);
      sqlite3_bind_double(upsert_, 3, value.f);  // float to double is exact
    }
    int rc = run(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_OK) return rc;
  }
  return oneStatement ? SQLITE_OK : run(commit_);
}

}  // namespace tw
