// `tarnwick script` run as QA runs it, on scripts and options that once slipped through or
// crashed: the run ends with the status and the lines the script contract promises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/engine/data_dir.h"
#include "tests/app/command_support.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using testing::CommandResult;
using ::testing::HasSubstr;
using testing::RunCommand;

// Writes `script` to a file and runs it on a fresh data folder of its own.
CommandResult RunScriptText(const testing::TempDir& dir, const std::string& script,
                            const std::string& options = "") {
  const auto file = dir / "test.tw";
  std::ofstream(file, std::ios::binary) << script;
  return RunCommand(std::string(TW_BINARY) + " script " + file.string() + " --data-dir " +
                    (dir / "data").string() + " " + options);
}

// Steers into the obstacle of the opening tile: the crash comes at about 3 s, then its pause.
constexpr char kCrashIntoTheOpener[] =
    "load \"Game\"\n"
    "frames 1\n"
    "pref set money int 500\n"
    "steer -2.5\n"
    "seconds 3.1\n";

struct CrashPauseCase {
  const char* what;
  const char* duringThePause;
};

void PrintTo(const CrashPauseCase& c, std::ostream* os) { *os << c.what; }

class CrashPauseTest : public ::testing::TestWithParam<CrashPauseCase> {};

// The track removes the tile of the obstacle that was hit while the pause still waits on it.
TEST_P(CrashPauseTest, TheBallMovingOnDuringThePauseDoesNotCrashTheGame) {
  testing::TempDir dir;
  CommandResult result =
      RunScriptText(dir, std::string(kCrashIntoTheOpener) + "get collide.CanCont\n" +
                             GetParam().duringThePause + "\nseconds 2\n" + "get collide.CanCont\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("collide.CanCont = 0\n"));
  EXPECT_THAT(result.output, HasSubstr("collide.CanCont = 1\n")) << "the pause ran to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CrashPauseTest,
    ::testing::Values(CrashPauseCase{"placed far ahead", "ball 400"},
                      CrashPauseCase{"continued with diamonds", "call Respawn.Cont200\nball 400"},
                      CrashPauseCase{"continued with an ad", "call Respawn.RespawnAds\nball 400"}));

std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.insert(std::filesystem::relative(entry.path(), dir).string());
  return names;
}

// The player's own data folder, where HOME and XDG_DATA_HOME point for the command.
std::string WithHome(const testing::TempDir& home, const std::string& command) {
  return "HOME=" + home.path().string() + " XDG_DATA_HOME=" + (home / "share").string() + " " +
         command;
}

TEST(DataDirOptionTest, AnEmptyFolderIsRefusedWithoutTouchingThePlayersStore) {
  const char* const commandLines[] = {"script SCRIPT --data-dir ''", "--data-dir '' script SCRIPT",
                                      "autoplay --runs 1 --max-frames 10 --data-dir ''"};
  for (std::string commandLine : commandLines) {
    SCOPED_TRACE(commandLine);
    testing::TempDir home;
    const auto script = home / "test.tw";
    std::ofstream(script) << "load \"Game\"\npref set money int 5\n";
    if (size_t at = commandLine.find("SCRIPT"); at != std::string::npos)
      commandLine.replace(at, 6, script.string());
    CommandResult result = RunCommand(WithHome(home, std::string(TW_BINARY) + " " + commandLine));
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_THAT(result.output, HasSubstr("--data-dir is empty"));
    EXPECT_EQ(FilesIn(home.path()), std::set<std::string>{"test.tw"});
  }
}

TEST(DataDirLockTest, ASecondCopyOnTheFolderSaysSoAndChangesNothing) {
  testing::TempDir dir;
  const auto data = dir / "data";
  std::filesystem::create_directories(data);
  const std::string script = "load \"Game\"\npref set money int 5000\n";
  {
    DataDirLock first(data);  // the first copy, still running
    const auto before = FilesIn(data);
    CommandResult result = RunScriptText(dir, script);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "another Tarnwick is using " + data.string() + "\n");
    EXPECT_EQ(FilesIn(data), before) << "no log, no store";
    EXPECT_THROW(DataDirLock{data}, DataDirBusy) << "a second lock in the same process, too";
  }
  CommandResult afterwards = RunScriptText(dir, script + "pref get money\n");
  EXPECT_EQ(afterwards.status, 0) << afterwards.output;
  EXPECT_THAT(afterwards.output, HasSubstr("pref money = 5000"));
}

}  // namespace
}  // namespace tw
