#pragma once
// The bot's steering: given what lies on the road ahead, where to put the slider next frame.
//
// It plans over a grid of slider positions, one row per coming frame, backwards from the end of
// its lookahead: a cell is worth the pickups it collects plus the best cell one frame's reach
// away in the next row, and a cell where the ball would touch an obstacle is worth a penalty
// that is larger the sooner it comes. So the plan survives as long as any plan can, and among
// those that get through it collects the most. The bot replans every frame.
#include <cstdint>
#include <vector>

namespace tw::app {

// Something on the road that crashes the ball, as seen from above (x across, z along).
struct Hazard {
  float centerX = 0;
  float halfWidth = 0;
  float minZ = 0, maxZ = 0;
  // A sliding gate moves between two ends at a constant speed and turns back at each.
  bool slides = false;
  bool sliding = false;  // it has started: it moves in `direction` (+1 toward the larger end)
  float lowX = 0, highX = 0;
  float speed = 0;  // units per second
  int direction = 1;
  float startX = 0;         // a gate that has not started yet starts from here
  bool trackShown = false;  // its track is marked on the road
};

struct Pickup {
  float x = 0, z = 0;
  float worth = 1;  // diamonds are 1
};

// The ball rolls at a new speed once it is past `fromZ`.
struct SpeedChange {
  float fromZ = 0;
  float stepZ = 0;
};

struct RoadAhead {
  float ballX = 0, ballZ = 0;
  float stepZ = 0.37f;  // how far the ball rolls in one frame
  float frameSeconds = 0.01f;
  std::vector<SpeedChange> speedChanges;  // ahead of the ball, nearest first
  std::vector<Hazard> hazards;
  std::vector<Pickup> pickups;
};

class SteeringPlanner {
 public:
  static constexpr float kCellWidth = 0.1f;   // the slider positions the bot uses
  static constexpr float kLookahead = 60.0f;  // road length planned over
  static constexpr int kMaxRows = 250;
  static constexpr float kSafetyMargin = 0.12f;  // kept clear of every hazard on top of the radius
  static constexpr float kPickupReach = 1.0f;    // a pickup this close across is collected

  // The slider position for the coming frame: within one frame's reach of the ball's x.
  float NextX(const RoadAhead& road);
  // Whether the last plan gets through its whole lookahead without touching a hazard.
  bool lastPlanIsClear() const { return lastPlanIsClear_; }

  // Where a hazard's left and right edges can be during [fromSeconds, toSeconds] from now.
  static void ExtentDuring(const Hazard& h, float fromSeconds, float toSeconds, float* lo,
                           float* hi);

 private:
  int Cells() const;
  float CellX(int cell) const;
  float PlanOnce(const RoadAhead& road);  // with `margin_`
  void PlanRows(const RoadAhead& road);
  void MarkRow(const RoadAhead& road, int row, std::vector<std::uint32_t>& blocked,
               std::vector<float>& reward) const;
  void BucketPickups(const RoadAhead& road, int rows);

  std::vector<float> rowEndZ_;       // [0] is the ball's z; [k] where row k ends
  std::vector<float> value_, next_;  // a row's values, padded with `reach` cells either side
  // All ones where the ball would touch a hazard: a mask, so that picking a cell's value is a
  // few bit operations the compiler turns into vector instructions.
  std::vector<std::uint32_t> blocked_;
  std::vector<float> reward_;
  std::vector<std::vector<int>> pickupsOfRow_;  // indices into the road's pickups, per row
  bool lastPlanIsClear_ = true;
  float margin_ = kSafetyMargin;  // kept clear of every hazard in the plan being made
};

}  // namespace tw::app
