#include "platform/engine/store_checkpointer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tw {

void StoreCheckpointer::Checkpoint(sqlite3* db) {
  // Passive first: it copies, and syncs, while the game commits. Truncating holds the game's
  // next commit up while it runs, so it comes second, with nothing or nearly nothing left to
  // copy: then it only empties the log file.
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = SyncEmptiedLog();
  failure_ = rc == SQLITE_OK ? 0 : rc;
  ++checkpoints_;
}

#if TW_STORE_CHECKPOINTS_INLINE

StoreCheckpointer::StoreCheckpointer(sqlite3* game, const std::filesystem::path&, const char*)
    : game_(game) {}

StoreCheckpointer::~StoreCheckpointer() = default;

int StoreCheckpointer::SyncEmptiedLog() { return SQLITE_OK; }  // memory: nothing to sync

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
  // Truncating waits for a commit of the game's under way: a few microseconds.
  sqlite3_busy_timeout(own_, 100);
  // A connection finds the file in WAL mode, and can copy its log, once it has read it.
  opened_ = sqlite3_exec(own_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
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
  sqlite3_close_v2(own_);
}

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
