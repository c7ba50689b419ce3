#include "platform/engine/store_checkpointer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tw {

void StoreCheckpointer::Checkpoint(sqlite3* db) {
  const int rc = CopyAndEmpty(db);
  failure_ = rc == SQLITE_OK ? 0 : rc;
  ++checkpoints_;
}

// Empties the log, whose every frame is in the file: SQLite's truncating checkpoint then only
// marks the log empty and cuts its file to nothing.
int StoreCheckpointer::Empty(sqlite3* db) {
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) ++emptied_;
  return rc;
}

#if TW_STORE_CHECKPOINTS_INLINE

StoreCheckpointer::StoreCheckpointer(sqlite3* game, const std::filesystem::path&, const char*)
    : game_(game) {}

StoreCheckpointer::~StoreCheckpointer() = default;

// One connection, no thread: nothing writes between the copy and the emptying, and the files
// are in memory, with nothing to sync.
int StoreCheckpointer::CopyAndEmpty(sqlite3* db) {
  const int rc =
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return rc == SQLITE_OK ? Empty(db) : rc;
}

std::unique_lock<std::mutex> StoreCheckpointer::Writing() { return {}; }

void StoreCheckpointer::Committed(int logPages) {
  if (logPages > 0) Checkpoint(game_);
}

void StoreCheckpointer::Settle() { Checkpoint(game_); }

bool StoreCheckpointer::WaitUntilIdle(std::chrono::milliseconds) { return true; }

#else

StoreCheckpointer::StoreCheckpointer(sqlite3*, const std::filesystem::path& file, const char* vfs)
    : log_(file.string() + "-wal") {
  opened_ = sqlite3_open_v2(file.c_str(), &own_, SQLITE_OPEN_READWRITE, vfs);
  if (opened_ != SQLITE_OK) return;
  // The log is synced before its pages are copied into the file, and the file after.
  opened_ = sqlite3_exec(own_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (opened_ != SQLITE_OK) return;
  // The game's connection never writes while the log is emptied (see Writing()).
  sqlite3_busy_timeout(own_, 100);
  // A connection finds the file in WAL mode, and can copy its log, once it has read it.
  opened_ = sqlite3_exec(own_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (opened_ != SQLITE_OK) return;
  opened_ = sqlite3_open_v2(file.c_str(), &holder_, SQLITE_OPEN_READWRITE, vfs);
  if (opened_ != SQLITE_OK) return;
  thread_ = std::thread([this] { Run(); });
}

StoreCheckpointer::~StoreCheckpointer() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  sqlite3_close_v2(holder_);
  sqlite3_close_v2(own_);
}

// Passive first: it copies, and syncs, while the game commits, with a read of the log held so
// that a commit meanwhile adds to the log rather than starting it again. Then, with the game's
// writes held at the gate, the log is emptied if the copy left nothing in it; that takes no copy
// and no sync while the game waits. When the game wrote during the copy, the copy is tried
// again; a log that has grown long all the same is copied and emptied with the game held, which
// bounds it.
int StoreCheckpointer::CopyAndEmpty(sqlite3* db) {
  for (int attempt = 1;; ++attempt) {
    if (const int held = HoldLog(); held != SQLITE_OK) return held;
    int copiedPages = 0;
    int rc =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copiedPages);
    std::unique_lock gate(writing_);
    ReleaseLog();
    if (rc != SQLITE_OK) return rc;
    // The count is 0 until the game's first commit; a log left from before is emptied then, as
    // one whose every page was copied (emptying copies whatever is left).
    const bool allCopied = logPages_ <= copiedPages;
    const bool lastAttempt = attempt == kCopyAttempts;
    if (allCopied || (lastAttempt && logPages_ >= kLongestLogPages)) {
      rc = Empty(db);
      if (rc == SQLITE_OK) logPages_ = 0;
      gate.unlock();
      return rc == SQLITE_OK ? SyncEmptiedLog() : rc;
    }
    if (lastAttempt) return SQLITE_OK;  // all but the latest writes are in the file
  }
}

// A read transaction begun while the log holds pages not yet in the file takes one of SQLite's
// read marks, and while any mark is held no commit starts the log again from its beginning.
int StoreCheckpointer::HoldLog() {
  const int rc =
      sqlite3_exec(holder_, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ReleaseLog();
  return rc;
}

void StoreCheckpointer::ReleaseLog() {
  if (!sqlite3_get_autocommit(holder_)) sqlite3_exec(holder_, "COMMIT", nullptr, nullptr, nullptr);
}

std::unique_lock<std::mutex> StoreCheckpointer::Writing() { return std::unique_lock(writing_); }

// The game's connection starts the log again from its beginning without a sync (see
// sqlite_prefs.cpp). That is safe once the emptied log is on the disk: a power cut can then never
// leave the old log's frames to be replayed over the newer file.
int StoreCheckpointer::SyncEmptiedLog() {
  const int fd = ::open(log_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SQLITE_OK : SQLITE_IOERR_FSYNC;
  const int synced = ::fdatasync(fd);
  ::close(fd);
  return synced == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

void StoreCheckpointer::Committed(int logPages) {
  logPages_ = logPages;
  if (logPages >= kCatchUpPages) Settle();
}

void StoreCheckpointer::Settle() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

bool StoreCheckpointer::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return !wanted_ && !busy_; });
}

void StoreCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || wanted_; });
    if (stop_) return;  // the game's connection copies what is left as it closes
    wanted_ = false;
    busy_ = true;
    lock.unlock();
    Checkpoint(own_);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

#endif

}  // namespace tw
