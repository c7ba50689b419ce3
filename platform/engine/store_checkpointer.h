#pragma once
// Copies the store's write-ahead log back into the store's file away from the game's frames.
//
// A checkpoint syncs the log and then the file to the disk, which takes from a fraction of a
// millisecond to several. Done by the commit that crosses SQLite's size, as SQLite does by
// itself, it was a dropped frame every minute or two. Here a thread of its own does it, on a
// connection of its own, while the game's connection goes on committing: a passive checkpoint
// never holds a write up. Then it empties the log and syncs the emptied log, so that the game's
// next commit can start the log again without a sync of its own.
//
// Emptying the log takes SQLite's write lock, and a commit that found it taken would give up
// after its short wait ("database is locked"). So the log is emptied only between two of the
// game's writes, through a gate the game's connection holds while it writes (Writing()), and
// only when the copy left nothing in the log: then the game's next commit waits, if at all, for
// the log file to be cut back to nothing, never for a copy or a sync.
//
// A log whose every frame is in the file must not meet the game's next commit before it is
// emptied: SQLite would start it again from its beginning in place, writing the new log header
// over the old one, and without a sync of that header a power cut could bring the old log's
// first frames back over the newer file. A read of the log, held on a third connection while the
// copy runs, keeps SQLite from doing that until the gate is held.
//
// Where there are no threads (the browser) it is done at once on the game's connection: the
// browser's files are in memory, there is nothing to sync, and a log emptied after every commit
// keeps what the page writes to the browser's storage small.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace tw {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TW_STORE_CHECKPOINTS_INLINE 1
#else
#define TW_STORE_CHECKPOINTS_INLINE 0
#endif

class StoreCheckpointer {
 public:
  // The log pages after which a checkpoint is asked for: some 64 commits of a key or two.
  static constexpr int kCatchUpPages = 64;
  // Copies tried in a row while the game writes during each of them (a slow disk), before the
  // log is left for the next request.
  static constexpr int kCopyAttempts = 3;
  // A log this long (four times that) is emptied even then: the game's commit waits for the copy
  // of what it wrote meanwhile, so that the log stays bounded.
  static constexpr int kLongestLogPages = 256;

  // `game` is the game's connection to `file`; `vfs` the file layer both connections use, which
  // must share the log's index within the process. opened() says whether the thread's own
  // connection could be opened; without it nothing is copied.
  StoreCheckpointer(sqlite3* game, const std::filesystem::path& file, const char* vfs);
  ~StoreCheckpointer();  // lets a checkpoint under way finish, then stops
  StoreCheckpointer(const StoreCheckpointer&) = delete;
  StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

  // After a commit that left `logPages` pages in the log, with the gate still held (inside
  // Writing()): once the log is long, asks for it to be copied into the file and emptied.
  // Returns at once.
  void Committed(int logPages);
  // Asks for the log to be copied into the file and emptied now (a moment the player does not
  // feel). Returns at once.
  void Settle();

  // Held by the game's connection while it writes; the log is never emptied meanwhile.
  [[nodiscard]] std::unique_lock<std::mutex> Writing();

  // Waits until nothing is asked for or under way, at most `limit`; true when that is so.
  bool WaitUntilIdle(std::chrono::milliseconds limit);
  int opened() const { return opened_; }  // SQLite's result code
  long long checkpoints() const { return checkpoints_; }
  // Checkpoints that emptied the log.
  long long emptied() const { return emptied_; }
  // SQLite's result code of the last checkpoint that failed, 0 while they work. A failed one
  // loses nothing: the log keeps what it could not copy, and the next one tries again.
  int failure() const { return failure_; }

 private:
  void Checkpoint(sqlite3* db);
  int CopyAndEmpty(sqlite3* db);
  int Empty(sqlite3* db);

  int opened_ = SQLITE_OK;
  std::atomic<long long> checkpoints_ = 0;
  std::atomic<long long> emptied_ = 0;
  std::atomic<int> failure_ = 0;
#if TW_STORE_CHECKPOINTS_INLINE
  sqlite3* game_;
#else
  void Run();
  int HoldLog();
  void ReleaseLog();
  int SyncEmptiedLog();

  std::string log_;            // the log's file
  sqlite3* own_ = nullptr;     // the thread's connection
  sqlite3* holder_ = nullptr;  // holds a read of the log while it is copied (HoldLog())
  std::mutex writing_;         // the gate: held by the game's writes
  int logPages_ = 0;           // in the log after the game's last commit; under the gate
  std::mutex mutex_;           // guards the requests
  std::condition_variable wake_, idle_;
  bool wanted_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
#endif
};

}  // namespace tw
