// The bot's steering on small roads: it finds the gap, never moves further than a finger can in
// one frame, gets past a sliding gate and goes for the diamonds.
#include "app/autoplay_planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/tile_layout.h"
#include "tests/param_names.h"

namespace tw::app {
namespace {

constexpr float kFrame = 0.01f;

Hazard Block(float left, float right, float z, float depth = 1.5f) {
  Hazard h;
  h.centerX = (left + right) / 2;
  h.halfWidth = (right - left) / 2;
  h.minZ = z - depth / 2;
  h.maxZ = z + depth / 2;
  return h;
}

// A gate that slides at constant speed between lowX and highX, started at time 0 from lowX.
Hazard Gate(float lowX, float highX, float period, float z, float width = 2) {
  Hazard h = Block(lowX - width / 2, lowX + width / 2, z);
  h.slides = h.sliding = true;
  h.lowX = lowX;
  h.highX = highX;
  h.startX = lowX;
  h.speed = 2 * (highX - lowX) / period;
  return h;
}

float GateCentreAt(const Hazard& gate, double seconds) {
  content::Gate g;
  g.box.center.x = gate.lowX;
  g.toX = gate.highX;
  g.period = 2 * (gate.highX - gate.lowX) / gate.speed;
  return content::GateCenterX(g, seconds);
}

bool Touches(const Hazard& h, float x, float z) {
  return std::fabs(x - h.centerX) < h.halfWidth + content::kBallRadius &&
         z + content::kBallRadius > h.minZ && z - content::kBallRadius < h.maxZ;
}

struct Outcome {
  bool crashed = false;
  float crashZ = 0;
  float widestMove = 0;
  int collected = 0;
  float endX = 0;
};

// Rolls the ball from (startX, 0) to `length` at `speed`, steering with the planner every
// frame, while the gates slide as they do in the game.
Outcome Roll(std::vector<Hazard> hazards, std::vector<Pickup> pickups, float speed, float startX,
             float length = 80) {
  SteeringPlanner planner;
  Outcome out;
  float x = startX, z = 0;
  std::vector<bool> taken(pickups.size(), false);
  for (int frame = 0; z < length; ++frame) {
    const double now = frame * kFrame;
    for (Hazard& h : hazards) {
      if (!h.slides) continue;
      const float before = h.centerX;
      h.centerX = GateCentreAt(h, now);
      if (h.centerX != before) h.direction = h.centerX > before ? 1 : -1;
    }
    RoadAhead road{x, z, speed * kFrame, kFrame, {}, hazards, {}};
    for (size_t i = 0; i < pickups.size(); ++i)
      if (!taken[i]) road.pickups.push_back(pickups[i]);
    const float next = planner.NextX(road);
    out.widestMove = std::max(out.widestMove, std::fabs(next - x));
    x = next;
    z += speed * kFrame;
    // The physics step of this frame sees the gates where the last frame left them.
    for (const Hazard& h : hazards) {
      if (Touches(h, x, z)) {
        out.crashed = true;
        out.crashZ = z;
        return out;
      }
    }
    for (size_t i = 0; i < pickups.size(); ++i) {
      if (!taken[i] && std::hypot(pickups[i].x - x, pickups[i].z - z) < 1.2f) {
        taken[i] = true;
        ++out.collected;
      }
    }
  }
  out.endX = x;
  return out;
}

struct GapCase {
  float gapLeft, gapRight;  // the only way through a wall 40 ahead
  float speed;
  float startX;
};

void PrintTo(const GapCase& c, std::ostream* os) {
  *os << "gap " << c.gapLeft << ".." << c.gapRight << " at speed " << c.speed << " from x "
      << c.startX;
}

class PlannerGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(PlannerGapTest, SteersThroughTheOnlyGapWithinReach) {
  const GapCase c = GetParam();
  std::vector<Hazard> wall;
  if (c.gapLeft > -5) wall.push_back(Block(-5, c.gapLeft, 40));
  if (c.gapRight < 5) wall.push_back(Block(c.gapRight, 5, 40));
  Outcome out = Roll(wall, {}, c.speed, c.startX);
  EXPECT_FALSE(out.crashed) << "crashed at z " << out.crashZ;
  EXPECT_LE(out.widestMove, content::kSidewaysReachPerFrame + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, PlannerGapTest,
    ::testing::Values(GapCase{-1, 1, 37, 4.4f},         // a centre gap from the far right
                      GapCase{-5, -2.8f, 62, 4.0f},     // the far left edge, across the road
                      GapCase{2.6f, 5, 80, -4.4f},      // the far right edge, at speed 80
                      GapCase{-0.7f, 0.7f, 120, 0.0f},  // a narrow gap at the boost speed
                      GapCase{1.5f, 3.5f, 67, 1.0f},
                      // less room either side than the margin the planner likes to keep
                      GapCase{-0.55f, 0.55f, 49, 2.0f}),
    [](const auto& info) {
      const GapCase& c = info.param;
      return "gap_" + testing::NameOf(c.gapLeft) + "_to_" + testing::NameOf(c.gapRight) +
             "_at_speed_" + testing::NameOf(c.speed) + "_from_" + testing::NameOf(c.startX);
    });

TEST(PlannerTest, GetsPastGatesThatSweepTheWholeRoad) {
  // Two gates a few lengths apart, sliding across the full road out of step.
  std::vector<Hazard> gates = {Gate(-4, 4, 4.0f, 30), Gate(-3.9f, 3.9f, 2.6f, 46)};
  for (float speed : {37.f, 56.f, 80.f}) {
    for (float start : {-4.f, 0.f, 3.f}) {
      Outcome out = Roll(gates, {}, speed, start);
      EXPECT_FALSE(out.crashed) << "speed " << speed << " from x " << start << ": crashed at z "
                                << out.crashZ;
    }
  }
}

TEST(PlannerTest, ReachesForDiamondsButNotThroughAWall) {
  // A line of diamonds on the left; on the right, one diamond behind a wall with no way round.
  std::vector<Pickup> line;
  for (float z = 20; z <= 40; z += 2) line.push_back({-3, z, 1});
  Outcome greedy = Roll({}, line, 49, 2);
  EXPECT_FALSE(greedy.crashed);
  EXPECT_GE(greedy.collected, 10);

  std::vector<Hazard> wall = {Block(0.5f, 5, 30, 4)};
  Outcome careful = Roll(wall, {{3, 30, 50}}, 49, 3);
  EXPECT_FALSE(careful.crashed);
  EXPECT_EQ(careful.collected, 0);
}

TEST(PlannerTest, AGateThatHasNotStartedMayStartAnyMoment) {
  Hazard idle = Gate(-4, 4, 4, 30);
  idle.sliding = false;
  idle.centerX = -4;
  float lo = 0, hi = 0;
  SteeringPlanner::ExtentDuring(idle, 0, 0.5f, &lo, &hi);
  EXPECT_FLOAT_EQ(lo, -5);                 // from where it waits...
  EXPECT_FLOAT_EQ(hi, -4 + 4 * 0.5f + 1);  // ...to as far as it could have gone since
}

TEST(PlannerTest, ASlidingGateTurnsAtTheEndOfItsTrack) {
  Hazard gate = Gate(-2, 2, 2, 30);  // 4 units per second
  gate.centerX = 1.5f;
  gate.direction = 1;
  float lo = 0, hi = 0;
  // In 0.25 s it goes the half unit to the end and comes back half a unit.
  SteeringPlanner::ExtentDuring(gate, 0, 0.25f, &lo, &hi);
  EXPECT_NEAR(lo, 1.5f - 1, 1e-4);
  EXPECT_NEAR(hi, 2 + 1, 1e-4);
  // Later in the same motion it is on its way back.
  SteeringPlanner::ExtentDuring(gate, 0.5f, 0.75f, &lo, &hi);
  EXPECT_NEAR(lo, -0.5f - 1, 1e-4);
  EXPECT_NEAR(hi, 0.5f + 1, 1e-4);
}

}  // namespace
}  // namespace tw::app
