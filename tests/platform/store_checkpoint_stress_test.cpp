// The game's commits and the checkpointer's copies of the log, side by side, on a disk whose
// syncs and truncations are slow, as a disk shared with busy programs is. A frame's commit must
// never give up ("database is locked") because the checkpointer holds the log, and every
// committed value must be in the files at once and after a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/engine/sqlite_prefs.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::TempDir;

// Stands in for SQLite's "unix-excl" file layer (the one the store opens its file with) while it
// exists: the same layer, but every sync and truncation of a file first waits `delay`.
class SlowDisk {
 public:
  explicit SlowDisk(std::chrono::milliseconds delay) {
    real_ = sqlite3_vfs_find("unix-excl");
    if (!real_) {
      ADD_FAILURE() << "SQLite has no unix-excl file layer";
      return;
    }
    delay_ = delay;
    slow_ = *real_;
    slow_.xOpen = &Open;
    sqlite3_vfs_unregister(real_);
    sqlite3_vfs_register(&slow_, 0);
  }
  ~SlowDisk() {
    if (!real_) return;
    sqlite3_vfs_unregister(&slow_);
    sqlite3_vfs_register(real_, 0);
    real_ = nullptr;
  }
  SlowDisk(const SlowDisk&) = delete;
  SlowDisk& operator=(const SlowDisk&) = delete;

 private:
  // Opens the file with the real layer, then routes its syncs and truncations through the waits.
  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = real_->xOpen(real_, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    if (!fileMethods_) {
      fileMethods_ = file->pMethods;
      slowMethods_ = *fileMethods_;
      slowMethods_.xSync = &Sync;
      slowMethods_.xTruncate = &Truncate;
    }
    if (file->pMethods == fileMethods_) file->pMethods = &slowMethods_;
    return rc;
  }
  static int Sync(sqlite3_file* file, int flags) {
    std::this_thread::sleep_for(delay_);
    return fileMethods_->xSync(file, flags);
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    std::this_thread::sleep_for(delay_);
    return fileMethods_->xTruncate(file, size);
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs slow_{};
  static inline std::chrono::milliseconds delay_{};
  static inline const sqlite3_io_methods* fileMethods_ = nullptr;
  static inline sqlite3_io_methods slowMethods_{};
};

// Each sync waits longer than SQLite's whole allowance for a busy file (about 100 ms), and the
// game commits every couple of milliseconds, so a checkpoint that copied the game's latest
// frames while holding the log would make a commit give up. Bounded by count and by time.
TEST(StoreCheckpointStressTest, CommitsNeverGiveUpWhileTheLogIsCopiedOnASlowDisk) {
  TempDir dir;
  const fs::path file = dir / "prefs.db";
  const PrefCatalogue catalogue = {{"diamonds", PrefType::Int}, {"best", PrefType::Int}};
  CapturedLog log;
  int lastFrame = 0;
  {
    SlowDisk disk(150ms);
    SqlitePrefStore store(file, catalogue);
    const auto deadline = std::chrono::steady_clock::now() + 12s;
    auto goOn = [&](int frame) {
      return frame <= 3000 && store.checkpoints() < 8 &&
             std::chrono::steady_clock::now() < deadline;
    };
    for (int frame = 1; goOn(frame); ++frame) {
      store.SetInt("diamonds", frame);
      if (frame % 3 == 0) store.SetInt("best", frame);  // a frame that writes two keys
      store.Flush();
      ASSERT_FALSE(store.hasUnsavedChanges())
          << "frame " << frame << "'s commit gave up: " << store.lastWriteError();
      store.AtQuietMoment();  // the checkpointer is never idle for long
      lastFrame = frame;
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_GE(store.checkpoints(), 3) << "the checkpointer hardly ran beside the commits";
    EXPECT_GE(store.logsEmptied(), 1) << "the log was never emptied: it grows without bound";
  }
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

  SqlitePrefStore reopened(file, catalogue);
  EXPECT_EQ(reopened.GetInt("diamonds"), lastFrame);
  EXPECT_EQ(reopened.GetInt("best"), lastFrame - lastFrame % 3);
}

}  // namespace
}  // namespace tw
