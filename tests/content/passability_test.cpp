#include "content/passability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "content/tile_loader.h"
#include "tests/content/hard_layouts.h"
#include "tests/content/passability_reference.h"

namespace tw::content {
namespace {

using testing::Block;
using testing::EmptyLayout;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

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

TEST(PassabilityTest, GateTooFastToSeeBlocksAllOfItsPath) {
  // A period far below a frame: the gate is everywhere on its path at once. Half the road stays
  // open; a path across all of it does not.
  TileLayout half = EmptyLayout("fast gate");
  Gate gate;
  gate.box = Block(-5, -4, 30);
  gate.toX = -1;
  gate.period = 1e-30f;
  half.gates.push_back(gate);
  EXPECT_THAT(FailingSpeeds(CheckPassable(WithOpener(half))), IsEmpty());

  TileLayout whole = half;
  whole.gates[0].toX = 4.5f;
  EXPECT_EQ(CheckPassable(WithOpener(whole)).size(), kBallSpeeds.size());
}

// Random layouts with a few of everything, overlapping or not: the proof agrees, speed for
// speed, with the reference that follows every combination of draws.
TEST(PassabilityTest, AgreesWithTheExhaustiveReference) {
  std::mt19937 random(2024);
  const auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const auto count = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
  int blocked = 0;
  for (int trial = 0; trial < 150; ++trial) {
    TileLayout layout = EmptyLayout("random " + std::to_string(trial));
    for (int i = count(3); i > 0; --i) {
      const float left = uniform(-5, 3.5f);
      layout.obstacles.push_back(
          Block(left, std::min(5.0f, left + uniform(0.3f, 4)), uniform(10, 55), uniform(1.2f, 3)));
    }
    for (int i = count(3); i > 0; --i) {
      CubeSet set;
      const float z = uniform(10, 54), size = uniform(1.2f, 2.2f);
      for (float x : {-3.0f, 0.0f, 3.0f})
        set.cubes.push_back({{x + uniform(-0.5f, 0.5f), size / 2, z}, {size, size, size}});
      layout.cubeSets.push_back(set);
    }
    for (int i = count(2); i > 0; --i) {
      Gate gate;
      const float left = uniform(-5, 2);
      gate.box = Block(left, left + uniform(0.5f, 2.5f), uniform(10, 54));
      gate.toX = std::clamp(gate.box.center.x + uniform(-3, 3), -4.0f, 4.0f);
      gate.period = uniform(1, 3);
      layout.gates.push_back(gate);
    }
    SCOPED_TRACE(SaveTileSet({{layout}}));
    const LayoutProof proof = CheckLayout(0, layout, SkilledPlayer());
    std::vector<float> speeds;
    for (const PassFailure& failure : proof.failures) {
      ASSERT_NE(failure.kind, PassFailure::Kind::kTooIntricate) << failure.message;
      if (failure.kind == PassFailure::Kind::kNoWayThrough) speeds.push_back(failure.speed);
    }
    EXPECT_EQ(speeds, reference::BlockedSpeeds(layout));
    blocked += !speeds.empty();
  }
  // Both verdicts are well represented, or the comparison would prove little.
  EXPECT_GT(blocked, 30);
  EXPECT_LT(blocked, 120);
}

// The hardest layouts within the loader's limits: each is proven or refused, and none follows
// more states than the proof may.
struct HardCase {
  const char* what;
  TileLayout layout;
  PassFailure::Kind verdict;  // kNoWayThrough for proven impassable; see passable below
  bool passable = false;
};

void PrintTo(const HardCase& c, std::ostream* os) { *os << c.what; }

class HardLayoutTest : public ::testing::TestWithParam<HardCase> {};

std::string Messages(const std::vector<PassFailure>& failures) {
  std::string text;
  for (const PassFailure& failure : failures) text += failure.message + "\n";
  return text;
}

TEST_P(HardLayoutTest, IsProvenOrRefusedWithinTheBudget) {
  const HardCase& c = GetParam();
  const LayoutProof proof = CheckLayout(0, c.layout, SkilledPlayer());
  EXPECT_LE(proof.statesFollowed, kMaxLayoutProofStates);
  if (c.passable) {
    EXPECT_EQ(Messages(proof.failures), "");
    return;
  }
  ASSERT_FALSE(proof.failures.empty());
  EXPECT_EQ(proof.failures.back().kind, c.verdict) << proof.failures.back().message;
  if (c.verdict == PassFailure::Kind::kTooIntricate) {
    EXPECT_THAT(proof.failures.back().message,
                HasSubstr("its cube sets and gates come in too many combinations to prove"));
  }
}

TileLayout ManyLongObstacles() {
  // Every box the full length of the road, in narrow lanes: the fixed part of the proof at its
  // largest.
  TileLayout layout = EmptyLayout("long boxes");
  for (int i = 0; i < static_cast<int>(kMaxObjectsPerLayout); ++i) {
    const float left = -5 + 0.5f * static_cast<float>(i % 4);
    layout.obstacles.push_back(Block(left, left + 0.2f, 30, 58));
  }
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    AtTheLimits, HardLayoutTest,
    ::testing::Values(
        HardCase{"four_cube_sets_overlapping", testing::OverlappingCubeSets(4, 0.6f), {}, true},
        HardCase{"fourteen_cube_sets_overlapping", testing::OverlappingCubeSets(14, 2),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"333_cube_sets_stacked", testing::OverlappingCubeSets(333, 0),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"333_cube_sets_in_a_chain", testing::OverlappingCubeSets(333, testing::kMaxSpread),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"30_cube_sets_one_after_another",
                 testing::OverlappingCubeSets(30, testing::kMaxSpread),
                 {},
                 true},
        HardCase{"one_gate", testing::OverlappingGates(1, 0), {}, true},
        HardCase{"five_gates_overlapping", testing::OverlappingGates(5, 1.5f),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"5_gates_one_after_another",
                 testing::OverlappingGates(5, testing::kMaxSpread),
                 {},
                 true},
        HardCase{"1000_gates_in_a_chain", testing::OverlappingGates(1000, testing::kMaxSpread),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"cube_sets_and_gates", testing::CubeSetsAndGates(testing::kMaxSpread),
                 PassFailure::Kind::kTooIntricate},
        HardCase{"1000_long_boxes", ManyLongObstacles(), PassFailure::Kind::kNoWayThrough}),
    [](const ::testing::TestParamInfo<HardCase>& info) { return std::string(info.param.what); });

// A file of hard layouts stops where their states add up to the file's budget, and says so.
TEST(HardLayoutTest, AFileOfThemStopsAtTheFilesBudget) {
  const TileSet tiles = testing::FileOf(testing::OverlappingGates(5, 1.5f));
  const std::vector<PassFailure> failures = CheckPassable(tiles);
  ASSERT_FALSE(failures.empty());
  EXPECT_LT(failures.size(), tiles.layouts.size());
  EXPECT_EQ(failures.back().kind, PassFailure::Kind::kTooIntricate);
  EXPECT_THAT(failures.back().message, HasSubstr("the states the proof may follow for one file"));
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
