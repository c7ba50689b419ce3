// `tarnwick script` run as QA runs it, on scripts and options that once slipped through or
// crashed: the run ends with the status and the lines the script contract promises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

}  // namespace
}  // namespace tw
