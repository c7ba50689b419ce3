#include "content/passability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/tile_loader.h"

namespace tw::content {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

Box Block(float left, float right, float z, float depth = 1.5f) {
  return {{(left + right) / 2, 0.75f, z}, {right - left, 1.5f, depth}};
}

TileLayout EmptyLayout(const std::string& name) {
  TileLayout layout;
  layout.name = name;
  layout.road = {{0, -0.5f, 30}, {10, 1, 60}};
  return layout;
}

// The layout under test comes second, so that failures must name the right index.
TileSet WithOpener(const TileLayout& layout) {
  TileLayout opener = EmptyLayout("opener");
  opener.obstacles.push_back(Block(-1, 1, 30));
  return {{opener, layout}};
}

std::vector<float> FailingSpeeds(const std::vector<PassFailure>& failures) {
  std::vector<float> speeds;
  for (const PassFailure& failure : failures) speeds.push_back(failure.speed);
  return speeds;
}

TEST(ShippedTilesTest, LoadAndLeaveAWayThroughEverywhere) {
  const TileSet tiles = LoadTileSet(DefaultTilesFile());
  ASSERT_GE(tiles.layouts.size(), 6u);
  std::string report;
  for (const PassFailure& failure : CheckPassable(tiles)) report += failure.message + "\n";
  EXPECT_EQ(report, "");
}

// A wall across the whole road blocks only where its height meets the rolling ball's (0 to 1
// above the road's top).
TEST(PassabilityTest, AWallBlocksOnlyAtTheBallsHeight) {
  struct Case {
    const char* what;
    float centerY, sizeY;
    bool blocks;
  };
  const Case cases[] = {{"standing on the road", 0.75f, 1.5f, true},
                        {"hanging low enough to hit", 1.4f, 1.0f, true},
                        {"far above the road", 20.0f, 2.0f, false},
                        {"just above the ball", 1.6f, 1.0f, false},
                        {"sunk into the road", -1.0f, 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileLayout wall = EmptyLayout("wall");
    wall.obstacles.push_back({{0, c.centerY, 30}, {10, c.sizeY, 1.5f}});
    EXPECT_EQ(CheckPassable(WithOpener(wall)).empty(), !c.blocks);
  }
}

TEST(PassabilityTest, FullWidthWallFailsAtEverySpeed) {
  TileLayout wall = EmptyLayout("wall");
  wall.obstacles.push_back(Block(-5, 5, 30));
  const std::vector<PassFailure> failures = CheckPassable(WithOpener(wall));
  ASSERT_EQ(failures.size(), kBallSpeeds.size());
  for (const PassFailure& failure : failures) {
    EXPECT_EQ(failure.layoutIndex, 1);
    EXPECT_EQ(failure.layoutName, "wall");
    EXPECT_FLOAT_EQ(failure.entryMinX, kSteerMin);
    EXPECT_FLOAT_EQ(failure.entryMaxX, kSteerMax);
    // The wall's front, grown by the ball, is at 28.75; the model may stop up to two frames early.
    EXPECT_LE(failure.blockedZ, 28.75f + 0.01f);
    EXPECT_GE(failure.blockedZ, 28.75f - 2 * failure.speed * kFixedStep);
    EXPECT_THAT(failure.message, HasSubstr("layout 1 \"wall\": at speed "));
    EXPECT_THAT(failure.message, HasSubstr("every path is blocked by z"));
  }
}

TEST(PassabilityTest, LanesThatAreJustWideEnoughPass) {
  // A gap of 1.2 leaves 0.2 of free x once both sides are grown by the ball's radius.
  TileLayout narrow = EmptyLayout("narrow gap");
  narrow.obstacles = {Block(-5, -0.6f, 40), Block(0.6f, 5, 40)};
  EXPECT_THAT(FailingSpeeds(CheckPassable(WithOpener(narrow))), IsEmpty());

  TileLayout closed = EmptyLayout("closed gap");
  closed.obstacles = {Block(-5, -0.45f, 40), Block(0.45f, 5, 40)};
  EXPECT_EQ(CheckPassable(WithOpener(closed)).size(), kBallSpeeds.size());
}

TEST(PassabilityTest, SteeringReachDependsOnSpeed) {
  // A wall with a gap only on the right, 20 units in: from the far left the ball needs 5.9 of
  // sideways travel, which a slow ball has time for and a fast one has not.
  TileLayout dogleg = EmptyLayout("dogleg");
  dogleg.obstacles.push_back(Block(-5, 1, 20));
  const std::vector<PassFailure> failures = CheckPassable(WithOpener(dogleg));
  const std::vector<float> speeds = FailingSpeeds(failures);
  EXPECT_EQ(std::count(speeds.begin(), speeds.end(), 37.0f), 0);
  EXPECT_EQ(std::count(speeds.begin(), speeds.end(), kMaxSpeed), 1);
  for (const PassFailure& failure : failures) {
    // Only entries on the left are stuck; an entry right of the gap is always fine.
    EXPECT_FLOAT_EQ(failure.entryMinX, kSteerMin);
    EXPECT_LT(failure.entryMaxX, 1.5f);
  }
}

TEST(PassabilityTest, CubeSetDrawThatLeadsIntoABlockIsNamed) {
  // A full wall of three cubes near the end; a block right behind the right-hand cube means the
  // draw that hides that cube leaves no way out of its gap.
  TileLayout trap = EmptyLayout("trap");
  CubeSet wall;
  for (float x : {-3.4f, 0.0f, 3.4f}) wall.cubes.push_back({{x, 1.6f, 50}, {3.2f, 3.2f, 3.2f}});
  trap.cubeSets.push_back(wall);
  trap.obstacles.push_back(Block(1.5f, 5, 55.5f));
  const std::vector<PassFailure> failures = CheckPassable(WithOpener(trap));
  ASSERT_EQ(failures.size(), kBallSpeeds.size());
  for (const PassFailure& failure : failures) {
    EXPECT_EQ(failure.hiddenCubes, std::vector<int>{2});
    EXPECT_THAT(failure.message, HasSubstr("layout 1 \"trap\""));
    EXPECT_THAT(failure.message, HasSubstr("cube set 0 missing cube 2"));
    EXPECT_GE(failure.blockedZ, 50.0f);  // through the gap, stopped by the block
    EXPECT_LE(failure.blockedZ, 55.5f);
  }
}

TEST(PassabilityTest, GateThatClosesTheOnlyGapIsCaughtWithItsPhase) {
  // A wall with a gap in the middle, and just behind it a gate sliding across the road.
  TileLayout layout = EmptyLayout("gate behind gap");
  layout.obstacles = {Block(-5, -1, 30), Block(1, 5, 30)};
  Gate gate;
  gate.box = Block(-4.5f, -2.5f, 34);
  gate.toX = 3.5f;
  gate.period = 2;
  layout.gates.push_back(gate);
  const std::vector<PassFailure> failures = CheckPassable(WithOpener(layout));
  ASSERT_FALSE(failures.empty());
  for (const PassFailure& failure : failures) {
    ASSERT_EQ(failure.gatePhases.size(), 1u);
    EXPECT_THAT(failure.message, HasSubstr("gate 0 at phase"));
    // The reported phase must put the gate across the gap's exit when the ball gets there.
    const double arrival = failure.gatePhases[0] + 34 / failure.speed;
    EXPECT_LT(std::fabs(GateCenterX(gate, arrival)), 2.5) << failure.message;
  }
}

TEST(PassabilityTest, SlidingGateOnAnOpenRoadIsDodged) {
  TileLayout layout = EmptyLayout("lone gate");
  Gate gate;
  gate.box = Block(-5, -3, 34);
  gate.toX = 4;
  gate.period = 2;
  layout.gates.push_back(gate);
  EXPECT_THAT(FailingSpeeds(CheckPassable(WithOpener(layout))), IsEmpty());
}

TEST(PassabilityTest, BoxAtTheTilesEdgeIsReported) {
  TileLayout layout = EmptyLayout("edge");
  layout.obstacles.push_back(Block(3, 5, 59.0f));
  const std::vector<PassFailure> failures = CheckPassable(WithOpener(layout));
  ASSERT_FALSE(failures.empty());
  EXPECT_THAT(failures[0].message, HasSubstr("layout 1 \"edge\""));
  EXPECT_THAT(failures[0].message, HasSubstr("tile's end"));
}

TEST(GateMotionTest, SlidesOutAndBackAtConstantSpeed) {
  Gate gate;
  gate.box.center.x = -2;
  gate.toX = 2;
  gate.period = 4;
  const struct {
    double seconds;
    float x;
  } kCases[] = {{-1, -2}, {0, -2}, {1, 0}, {2, 2}, {3, 0}, {4, -2}, {5, 0}, {6.5, 1}};
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(GateCenterX(gate, c.seconds), c.x) << c.seconds;
}

}  // namespace
}  // namespace tw::content
