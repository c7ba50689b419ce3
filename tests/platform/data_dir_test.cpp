/*
 * Checks how the data folder is chosen and made, and how its lock reports a symbolic link. An
 * override given by the caller beats XDG_DATA_HOME, which beats HOME; empty or relative values do
 * not count. The environment and the current folder belong to the whole process, so tests change
 * variables through ScopedEnv, which restores them on leaving the scope, and work inside a
 * temporary folder.
 */
#include "platform/engine/data_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>

#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. No value unsets the variable, while an empty string leaves it set but empty; the
  // cases below need both.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Two of these may nest on one name: they are destroyed in reverse order, so the outer one puts
  // back the value from before the test.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Kept as a pointer, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct DataDirCase {
  const char* name;
  std::optional<std::string> overrideDir, xdg, home;  // relative to the test's folder
  std::string expected;
};

const DataDirCase kCases[] = {
    {"OverrideWins", "mine", "xdg", "home", "mine"},
    {"XdgDataHome", std::nullopt, "xdg", "home", "xdg/tarnwick"},
    {"HomeWithoutXdg", std::nullopt, std::nullopt, "home", "home/.local/share/tarnwick"},
    {"EmptyXdgIsUnset", std::nullopt, "", "home", "home/.local/share/tarnwick"},
};

class ResolveDataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(ResolveDataDirTest, PicksAndCreatesTheFolder) {
  const DataDirCase& c = GetParam();
  testing::TempDir dir;
  // Unset and empty pass through unchanged, since joining "" to the folder would turn the empty
  // case into a real absolute path.
  auto inDir = [&](const std::optional<std::string>& p) -> std::optional<std::string> {
    if (!p || p->empty()) return p;
    return (dir / *p).string();
  };
  ScopedEnv xdg("XDG_DATA_HOME", inDir(c.xdg));
  ScopedEnv home("HOME", inDir(c.home));

  fs::path resolved = ResolveDataDir(inDir(c.overrideDir));

  EXPECT_EQ(resolved, dir / c.expected);
  EXPECT_TRUE(fs::is_directory(resolved));
}

INSTANTIATE_TEST_SUITE_P(Sources, ResolveDataDirTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(ResolveDataDirFailureTest, RelativeXdgDataHomeIsIgnored) {
  testing::TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
  ScopedEnv home("HOME", dir.path().string());
  EXPECT_EQ(ResolveDataDir(std::nullopt), dir / ".local/share/tarnwick");
}

TEST(ResolveDataDirFailureTest, FolderThatCannotBeMadeIsNamed) {
  testing::TempDir dir;
  // A regular file in the middle of the path makes creating the folder fail whatever rights the
  // user has.
  testing::WriteBytes(dir / "file", "x");
  fs::path impossible = dir / "file" / "tarnwick";
  try {
    ResolveDataDir(impossible.string());
    ADD_FAILURE() << "made a folder under a file";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(impossible.string()));
  }
}

TEST(ResolveDataDirFailureTest, NoHomeAtAllIsAnError) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  EXPECT_THROW(ResolveDataDir(std::nullopt), std::runtime_error);
}

// A relative HOME, like a relative XDG_DATA_HOME, is ignored rather than taken from wherever the
// game was started: with nothing else, it is an error that says so, and no folder is made.
TEST(ResolveDataDirFailureTest, RelativeHomeIsIgnored) {
  testing::TempDir dir;
  const fs::path before = fs::current_path();
  // From inside the temporary folder, a relative HOME wrongly accepted would show up as
  // dir/relative, which is checked below.
  fs::current_path(dir.path());
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "relative/home");
  try {
    ResolveDataDir(std::nullopt);
    ADD_FAILURE() << "took the relative HOME";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("HOME is set to an absolute path"));
  }
  EXPECT_FALSE(fs::exists(dir / "relative"));
  ScopedEnv absoluteXdg("XDG_DATA_HOME", (dir / "xdg").string());
  EXPECT_EQ(ResolveDataDir(std::nullopt), dir / "xdg/tarnwick") << "XDG_DATA_HOME still counts";
  fs::current_path(before);
}

// A link in the lock's place is named as one, not as "Too many levels of symbolic links".
TEST(DataDirLockFailureTest, ALinkInTheLocksPlaceIsNamed) {
  testing::TempDir dir;
  // The target does not exist, so a lock file created through the link would appear as
  // "elsewhere".
  fs::create_symlink(dir / "elsewhere", dir / DataDirLock::kFileName);
  try {
    DataDirLock lock(dir.path());
    ADD_FAILURE() << "locked through the link";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(),
                HasSubstr(DataDirLock::kFileName + std::string(": it is a symbolic link")));
  }
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
}  // namespace tw
