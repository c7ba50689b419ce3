// The store on a small disk that fills up, and on one that turns read-only: the game says why
// in the system's words, and a run whose changes could not be saved does not end with status 0.
// These need a filesystem of their own (a 256 KB tmpfs); where this user cannot mount one they
// are skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/sqlite_prefs.h"
#include "tests/app/command_support.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at_);
    mounted_ = mount("tarnwick-test", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

  // Fills what is left with a file of its own, but for `spare` bytes.
  void Fill(size_t spare = 0) {
    std::ofstream filler(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
    filler.close();
    std::ofstream(at_ / "filler", std::ios::binary | std::ios::app) << 'x';  // the last bytes
    const auto size = fs::file_size(at_ / "filler");
    fs::resize_file(at_ / "filler", size > spare ? size - spare : 0);
  }
  void Free() { fs::remove(at_ / "filler"); }
  bool MakeReadOnly() {
    return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

testing::CommandResult RunScript(const fs::path& dir, const fs::path& data,
                                 const std::string& script) {
  std::ofstream(dir / "test.tw") << script;
  return testing::RunCommand(std::string(TW_BINARY) + " script " + (dir / "test.tw").string() +
                             " --data-dir " + data.string());
}

constexpr char kFirstLaunch[] = "load \"Game\"\nframes 1\n";

// A script that changes the store in every frame, so that each frame's commit grows the file.
std::string ChangingEveryFrame() {
  std::string script = "load \"Game\"\n";
  for (int i = 1; i <= 60; ++i)
    script += "pref set money int " + std::to_string(1000 + i) + "\nframes 1\n";
  return script + "pref get money\n";
}

TEST(FullDiskTest, ADiskThatFillsDuringTheRunEndsItWithOneErrorAndNotStatusZero) {
  testing::TempDir dir;
  SmallDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  const fs::path data = dir / "disk" / "data";
  ASSERT_EQ(RunScript(dir.path(), data, kFirstLaunch).status, 0);

  disk.Fill(32 * 1024);  // room to open the store, not for the run's commits
  auto full = RunScript(dir.path(), data, ChangingEveryFrame());
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_THAT(full.output, HasSubstr("pref money = 1060"));
  EXPECT_THAT(full.output,
              HasSubstr("error: could not save preferences file " + (data / "prefs.db").string() +
                        ": No space left on device; the last changes are lost"));

  disk.Free();
  auto after = RunScript(dir.path(), data, "load \"Game\"\npref get money\n");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_THAT(after.output, Not(HasSubstr("unusable"))) << "what was saved is whole";
}

// A frame's save of several keys that fails on a full disk leaves no transaction open behind it:
// once there is room again the next save writes them all, and the saves after it go in too.
TEST(FullDiskTest, ASaveOfSeveralKeysCutOffByAFullDiskIsWrittenOnceThereIsRoom) {
  testing::TempDir dir;
  SmallDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  const fs::path file = dir / "disk" / "prefs.db";
  testing::CapturedLog log;
  auto store = std::make_unique<SqlitePrefStore>(file, PrefCatalogue{});
  store->SetInt("money", 100);
  store->Flush();

  disk.Fill();
  for (int key = 0; key < 200; ++key) store->SetInt("owned" + std::to_string(key), key);
  store->SetInt("money", 50);
  store->Flush();
  ASSERT_TRUE(store->hasUnsavedChanges()) << "the full disk took the whole save";
  EXPECT_EQ(store->lastWriteError(), std::strerror(ENOSPC));

  disk.Free();
  store->Flush();
  EXPECT_FALSE(store->hasUnsavedChanges()) << store->lastWriteError();
  // A one-key save is a transaction of its own; inside one left open it would go nowhere.
  store->SetInt("money", 40);
  store->Flush();
  store->SetInt("owned0", 7);
  store->SetInt("owned1", 8);
  store->Flush();
  EXPECT_FALSE(store->hasUnsavedChanges()) << store->lastWriteError();

  // What the next start reads once the game is killed: the file as it is now, not the store's
  // memory or its closing flush.
  const fs::path copy = dir / "copy.db";
  fs::copy_file(file, copy);
  fs::copy_file(file.string() + "-wal", copy.string() + "-wal");
  store.reset();
  store = std::make_unique<SqlitePrefStore>(copy, PrefCatalogue{});
  EXPECT_EQ(store->GetInt("money"), 40);
  EXPECT_EQ(store->GetInt("owned0"), 7);
  EXPECT_EQ(store->GetInt("owned1"), 8);
  EXPECT_EQ(store->GetInt("owned199"), 199);
}

TEST(FullDiskTest, AFullDiskAtStartIsNamedAsSuchAndKeepsTheStore) {
  testing::TempDir dir;
  SmallDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  const fs::path data = dir / "disk" / "data";
  ASSERT_EQ(RunScript(dir.path(), data, kFirstLaunch).status, 0);

  disk.Fill();
  auto full = RunScript(dir.path(), data, kFirstLaunch);
  EXPECT_EQ(full.status, 2) << full.output;
  EXPECT_THAT(full.output, HasSubstr("No space left on device"));
  EXPECT_THAT(full.output, Not(HasSubstr("disk I/O error")));

  disk.Free();
  auto after = RunScript(dir.path(), data, "load \"Game\"\npref get money\n");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_THAT(after.output, HasSubstr("pref money = 100"));
}

TEST(FullDiskTest, AReadOnlyDiskAtStartIsNamedAsSuch) {
  testing::TempDir dir;
  SmallDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  const fs::path data = dir / "disk" / "data";
  ASSERT_EQ(RunScript(dir.path(), data, kFirstLaunch).status, 0);
  ASSERT_TRUE(disk.MakeReadOnly());
  auto readOnly = RunScript(dir.path(), data, kFirstLaunch);
  EXPECT_EQ(readOnly.status, 2);
  EXPECT_THAT(readOnly.output, HasSubstr("Read-only file system"));
  EXPECT_THAT(readOnly.output, Not(HasSubstr("not an error")));
}

// The command that runs the game as a player who is not root (as root, as nobody), or "" when
// the game or its content is out of that player's reach (a checkout in a private folder, a
// home of mode 700) and the test cannot run.
std::string AsPlayer(const fs::path& script) {
  const std::string asPlayer =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string reachable = asPlayer + "test -x " + TW_BINARY + " -a -r " + TW_CONTENT_DIR +
                                "/tiles.json -a -r " + script.string();
  if (!asPlayer.empty() && testing::RunCommand(reachable).status != 0) return "";
  return asPlayer + TW_BINARY;
}

// A data folder from a first launch, every file in it open to every player.
fs::path LaunchedDataFolder(const testing::TempDir& dir) {
  const fs::path data = dir / "data";
  EXPECT_EQ(RunScript(dir.path(), data, kFirstLaunch).status, 0);
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(data, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(data))
    fs::permissions(entry.path(), fs::perms::all);
  std::ofstream(dir / "test.tw") << kFirstLaunch;
  return data;
}

// A store file the player may not write.
TEST(ReadOnlyStoreTest, AFileThatMayNotBeWrittenIsNamedAsSuch) {
  testing::TempDir dir;
  const fs::path data = LaunchedDataFolder(dir);
  fs::permissions(data / "prefs.db",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string game = AsPlayer(dir / "test.tw");
  if (game.empty()) GTEST_SKIP() << "the game or its content is not readable by nobody";
  auto result = testing::RunCommand(game + " script " + (dir / "test.tw").string() +
                                    " --data-dir " + data.string());
  EXPECT_EQ(result.status, 2) << result.output;
  EXPECT_THAT(result.output, HasSubstr("cannot write preferences file " +
                                       (data / "prefs.db").string() + ": Permission denied"));
}

// A data folder the player may not write, though the store in it may be: named as the folder,
// not as SQLite's "attempt to write a readonly database".
TEST(ReadOnlyStoreTest, AFolderThatMayNotBeWrittenIsNamedAsSuch) {
  testing::TempDir dir;
  const fs::path data = LaunchedDataFolder(dir);
  fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string game = AsPlayer(dir / "test.tw");
  if (game.empty()) GTEST_SKIP() << "the game or its content is not readable by nobody";
  const std::string before = testing::ReadBytes(data / "prefs.db");
  auto result = testing::RunCommand(game + " script " + (dir / "test.tw").string() +
                                    " --data-dir " + data.string());
  EXPECT_EQ(result.status, 2) << result.output;
  EXPECT_THAT(result.output, HasSubstr("its folder " + data.string() +
                                       " is read-only or not writable (Permission denied)"));
  EXPECT_THAT(result.output, Not(HasSubstr("readonly database")));
  EXPECT_EQ(testing::ReadBytes(data / "prefs.db"), before);
}

// Past the limit on file size (ulimit -f) the game says the file is too large, where it used to
// say "disk I/O error", or die of the signal without a word. No block of 512 bytes stops the
// store's first page; one lets that page in and stops the log.
TEST(FileSizeLimitTest, IsNamedAsAFileTooLarge) {
  testing::TempDir dir;
  std::ofstream(dir / "test.tw") << kFirstLaunch;
  for (const char* blocks : {"0", "1"}) {
    SCOPED_TRACE(std::string("ulimit -f ") + blocks);
    const fs::path data = dir / (std::string("data") + blocks);
    auto result =
        testing::RunCommand(std::string("ulimit -f ") + blocks + " && " + TW_BINARY + " script " +
                            (dir / "test.tw").string() + " --data-dir " + data.string());
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_THAT(result.output, HasSubstr("prefs.db: File too large"));
    EXPECT_THAT(result.output, Not(HasSubstr("disk I/O error")));
  }
}

}  // namespace
}  // namespace tw
