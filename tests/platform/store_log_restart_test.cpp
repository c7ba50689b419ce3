// The game's connection writes the store's log without syncing it. That is safe only while no
// commit writes over frames a power cut could bring back: the log is emptied, and the emptied log
// synced, before any commit starts it again from its beginning. SQLite starts a log again in
// place when a commit finds every frame of it copied into the file, so the moment that matters
// is the one right after the checkpointer's copy, before it holds the game's writes to empty it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/sqlite_prefs.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::ReadBytes;
using testing::TempDir;

// Stands in for SQLite's "unix-excl" file layer (the one the store opens its file with) while it
// exists. Once armed, it runs a step of the test right after the next checkpoint lets go of the
// log's checkpoint lock: that checkpoint's copy is complete then, and the one who made it has
// not done anything after it yet.
class AfterNextCopy {
 public:
  AfterNextCopy() {
    real_ = sqlite3_vfs_find("unix-excl");
    if (!real_) {
      ADD_FAILURE() << "SQLite has no unix-excl file layer";
      return;
    }
    watching_ = *real_;
    watching_.xOpen = &Open;
    sqlite3_vfs_unregister(real_);
    sqlite3_vfs_register(&watching_, 0);
  }
  ~AfterNextCopy() {
    if (!real_) return;
    sqlite3_vfs_unregister(&watching_);
    sqlite3_vfs_register(real_, 0);
    real_ = nullptr;
    step_ = nullptr;
  }
  AfterNextCopy(const AfterNextCopy&) = delete;
  AfterNextCopy& operator=(const AfterNextCopy&) = delete;

  void Arm(std::function<void()> step) {
    ran_ = false;
    step_ = std::move(step);
  }
  bool ran() const { return ran_; }

 private:
  // The checkpoint lock is the second of the locks in SQLite's index of the log.
  static constexpr int kCheckpointLock = 1;

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = real_->xOpen(real_, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    if (!fileMethods_) {
      fileMethods_ = file->pMethods;
      watchingMethods_ = *fileMethods_;
      watchingMethods_.xShmLock = &ShmLock;
    }
    if (file->pMethods == fileMethods_) file->pMethods = &watchingMethods_;
    return rc;
  }
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    const int rc = fileMethods_->xShmLock(file, offset, n, flags);
    const bool copyDone =
        offset == kCheckpointLock && n == 1 && flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
    if (rc == SQLITE_OK && copyDone && step_) {
      auto step = std::move(step_);
      step_ = nullptr;
      step();
      ran_ = true;
    }
    return rc;
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs watching_{};
  static inline const sqlite3_io_methods* fileMethods_ = nullptr;
  static inline sqlite3_io_methods watchingMethods_{};
  static inline std::function<void()> step_;
  static inline bool ran_ = false;
};

// The log's header names the log's generation (its checkpoint count and salts): a log started
// again from its beginning gets a new one.
std::string LogHeader(const fs::path& log) { return ReadBytes(log).substr(0, 32); }

TEST(StoreLogRestartTest, ACommitRightAfterTheCopyAddsToTheLogInsteadOfStartingItAgain) {
  TempDir dir;
  const fs::path file = dir / "prefs.db";
  const fs::path log = dir / "prefs.db-wal";
  const PrefCatalogue catalogue = {{"diamonds", PrefType::Int}};
  CapturedLog lines;
  {
    AfterNextCopy watch;
    SqlitePrefStore store(file, catalogue);
    for (int frame = 1; frame <= 5; ++frame) {
      store.SetInt("diamonds", frame);
      store.Flush();
    }
    std::string headerBefore, headerAfter;
    uintmax_t sizeBefore = 0, sizeAfter = 0;
    watch.Arm([&] {  // the game's next frame, the moment the copy is done
      headerBefore = LogHeader(log);
      sizeBefore = fs::file_size(log);
      store.SetInt("diamonds", 6);
      store.Flush();
      headerAfter = LogHeader(log);
      sizeAfter = fs::file_size(log);
    });
    store.AtQuietMoment();
    ASSERT_TRUE(store.WaitForCheckpoints(10s));
    ASSERT_TRUE(watch.ran()) << "no checkpoint copied the log";
    ASSERT_FALSE(store.hasUnsavedChanges()) << store.lastWriteError();
    EXPECT_EQ(headerAfter, headerBefore)
        << "the commit started the copied log again from its beginning, over its old frames";
    EXPECT_GT(sizeAfter, sizeBefore) << "the commit did not add to the log";
    EXPECT_EQ(fs::file_size(log), 0u) << "the log was not emptied once its last frame was copied";
  }
  EXPECT_TRUE(lines.Errors().empty()) << lines.Errors().front();
  SqlitePrefStore reopened(file, catalogue);
  EXPECT_EQ(reopened.GetInt("diamonds"), 6);
}

}  // namespace
}  // namespace tw
