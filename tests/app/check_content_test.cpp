// `tarnwick check-content FILE` on layouts with no way through: exit status 2 and one line per
// blocked way that names the layout, the draw and the place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/app/command_support.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using ::testing::HasSubstr;

using testing::CommandResult;
using testing::RunCommand;

// An easy opener first, so that the blocked layout is not the first one.
std::string TileFile(const std::string& blockedLayout) {
  return R"({"layouts": [
    {"name": "opener", "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
     "obstacles": [{"center": [-2.5, 0.75, 22], "size": [2, 1.5, 1.5]}]},
    )" + blockedLayout +
         "]}";
}

struct BlockedCase {
  const char* what;
  std::string layout;
  std::vector<std::string> named;  // the output names these
  std::string drawPattern;         // and matches this
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.what; }

class CheckContentCommandTest : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(CheckContentCommandTest, ExitsTwoNamingLayoutDrawAndPlace) {
  testing::TempDir dir;
  const auto file = dir / "tiles.json";
  std::ofstream(file) << TileFile(GetParam().layout);
  CommandResult result = RunCommand(std::string(TW_BINARY) + " check-content " + file.string());
  EXPECT_EQ(result.status, 2) << result.output;
  ASSERT_THAT(result.output, HasSubstr(file.string() + ": layout 1 "));
  for (const std::string& part : GetParam().named) EXPECT_THAT(result.output, HasSubstr(part));
  if (!GetParam().drawPattern.empty())
    EXPECT_THAT(result.output, ::testing::ContainsRegex(GetParam().drawPattern));
  EXPECT_THAT(result.output, ::testing::Not(HasSubstr("layout 0")));
}

INSTANTIATE_TEST_SUITE_P(
    BlockedLayouts, CheckContentCommandTest,
    ::testing::Values(
        // A wall across the whole road, 30 in: blocked at every speed, just before the wall.
        BlockedCase{"wall",
                    R"({"name": "wall", "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
                        "obstacles": [{"center": [0, 0.75, 30], "size": [10, 1.5, 1.5]}]})",
                    {"layout 1 \"wall\": at speed 37", "at speed 120",
                     "from entry x -4.4 to 4.4 every path is blocked by z 2"}},
        // Walls on both sides leave only the lane of the left cube: whenever that cube is not
        // the one knocked out, nothing gets through.
        BlockedCase{"cube draw",
                    R"({"name": "left lane", "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
                        "obstacles": [{"center": [-4.4, 0.75, 30], "size": [1.2, 1.5, 1.5]},
                                      {"center": [1.75, 0.75, 30], "size": [6.5, 1.5, 1.5]}],
                        "cubeSets": [{"cubes": [{"center": [-2, 0.9, 30], "size": [1.8, 1.8, 1.8]},
                                                {"center": [0, 0.9, 30], "size": [1.8, 1.8, 1.8]},
                                                {"center": [2, 0.9, 30], "size": [1.8, 1.8, 1.8]}]}]})",
                    {"layout 1 \"left lane\": at speed", "every path is blocked by z 2"},
                    "cube set 0 missing cube [12]:"}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(CheckContentCommandTest, ShippedContentPasses) {
  CommandResult result = RunCommand(std::string(TW_BINARY) + " check-content");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("layouts are passable"));
}

}  // namespace
}  // namespace tw
