#include "app/autoplay_planner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "content/tile_layout.h"

namespace tw::app {

namespace {

// How many cells the ball can cross sideways in one frame (known when compiling, so that the
// planner's inner loop unrolls).
constexpr int kReachCells =
    static_cast<int>(content::kSidewaysReachPerFrame / SteeringPlanner::kCellWidth + 1e-3f);
static_assert(kReachCells >= 1);

// The same 32 bits read as another type (std::bit_cast, which the browser build's library lacks).
template <class To, class From>
To SameBits(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// A plan that crashes at row k of n is worth this much less per row it misses, which is more
// than all the pickups a plan can collect: surviving longer always wins.
constexpr float kCrashPenaltyPerRow = 1000;

// Where a started gate's centre is after rolling `p` units along its there-and-back path.
float CentreAt(const Hazard& h, float p) {
  const float length = h.highX - h.lowX;
  if (length <= 0) return h.lowX;
  const float into = std::fmod(p, 2 * length);
  return h.lowX + (into < length ? into : 2 * length - into);
}

// How far along its path a started gate is now.
float PathPosition(const Hazard& h) {
  const float length = h.highX - h.lowX;
  const float fromLow = std::clamp(h.centerX - h.lowX, 0.0f, length);
  return h.direction > 0 ? fromLow : 2 * length - fromLow;
}

}  // namespace

void SteeringPlanner::ExtentDuring(const Hazard& h, float fromSeconds, float toSeconds, float* lo,
                                   float* hi) {
  float centreLo = h.centerX, centreHi = h.centerX;
  if (h.slides && h.sliding) {
    const float length = h.highX - h.lowX;
    const float p0 = PathPosition(h) + h.speed * fromSeconds;
    const float p1 = PathPosition(h) + h.speed * toSeconds;
    const float a = CentreAt(h, p0), b = CentreAt(h, p1);
    centreLo = std::min(a, b);
    centreHi = std::max(a, b);
    // A turn inside the window reaches an end of the path.
    if (length > 0 && std::floor(p0 / length) != std::floor(p1 / length)) {
      const bool manyTurns = p1 - p0 >= length;
      const bool atHigh = static_cast<long>(std::floor(p1 / length)) % 2 == 1;
      if (manyTurns || atHigh) centreHi = h.highX;
      if (manyTurns || !atHigh) centreLo = h.lowX;
    }
  } else if (h.slides) {
    // Not started yet: it may start at any moment, from its start toward the other end.
    const float reach = h.speed * toSeconds;
    const bool startsLow = std::fabs(h.startX - h.lowX) <= std::fabs(h.startX - h.highX);
    centreLo = startsLow ? h.startX : std::max(h.lowX, h.startX - reach);
    centreHi = startsLow ? std::min(h.highX, h.startX + reach) : h.startX;
  }
  *lo = centreLo - h.halfWidth;
  *hi = centreHi + h.halfWidth;
}

int SteeringPlanner::Cells() const {
  return static_cast<int>(std::lround((content::kSteerMax - content::kSteerMin) / kCellWidth)) + 1;
}

float SteeringPlanner::CellX(int cell) const {
  return std::min(content::kSteerMax, content::kSteerMin + static_cast<float>(cell) * kCellWidth);
}

// Where the ball will be at the end of each coming frame, as far as the lookahead goes.
void SteeringPlanner::PlanRows(const RoadAhead& road) {
  rowEndZ_.assign(1, road.ballZ);
  float step = std::max(road.stepZ, 0.05f);
  size_t change = 0;
  while (rowEndZ_.back() < road.ballZ + kLookahead && rowEndZ_.size() <= kMaxRows) {
    const float z = rowEndZ_.back();
    while (change < road.speedChanges.size() && road.speedChanges[change].fromZ < z)
      step = std::max(road.speedChanges[change++].stepZ, 0.05f);
    rowEndZ_.push_back(z + step);
  }
}

// Row `row` (1 = the coming frame) covers the ball's roll over that frame. A gate is where it
// will be during that frame's physics step.
void SteeringPlanner::MarkRow(const RoadAhead& road, int row, std::vector<std::uint32_t>& blocked,
                              std::vector<float>& reward) const {
  const int cells = Cells();
  std::fill(blocked.begin(), blocked.end(), 0u);
  std::fill(reward.begin(), reward.end(), 0.0f);
  const float zFrom = rowEndZ_[row - 1];
  const float zTo = rowEndZ_[row];
  const float clearance = content::kBallRadius + margin_;
  auto cellRange = [&](float lo, float hi, int* first, int* last) {
    *first = std::max(0, static_cast<int>(std::ceil((lo - content::kSteerMin) / kCellWidth)));
    *last =
        std::min(cells - 1, static_cast<int>(std::floor((hi - content::kSteerMin) / kCellWidth)));
  };
  for (const Hazard& h : road.hazards) {
    if (h.maxZ + clearance < zFrom || h.minZ - clearance > zTo) continue;
    float lo = 0, hi = 0;
    const float seconds = static_cast<float>(row) * road.frameSeconds;
    ExtentDuring(h, seconds - road.frameSeconds, seconds, &lo, &hi);
    int first = 0, last = -1;
    cellRange(lo - clearance, hi + clearance, &first, &last);
    for (int c = first; c <= last; ++c) blocked[c] = ~0u;
  }
  for (int index : pickupsOfRow_[row]) {
    const Pickup& p = road.pickups[index];
    int first = 0, last = -1;
    cellRange(p.x - kPickupReach, p.x + kPickupReach, &first, &last);
    for (int c = first; c <= last; ++c) reward[c] += p.worth;
  }
}

// The pickups each row collects (those with zFrom <= z < zTo), in the road's order.
void SteeringPlanner::BucketPickups(const RoadAhead& road, int rows) {
  if (pickupsOfRow_.size() < static_cast<size_t>(rows) + 1) pickupsOfRow_.resize(rows + 1);
  for (int row = 0; row <= rows; ++row) pickupsOfRow_[row].clear();
  for (size_t i = 0; i < road.pickups.size(); ++i) {
    const auto row =
        std::upper_bound(rowEndZ_.begin(), rowEndZ_.end(), road.pickups[i].z) - rowEndZ_.begin();
    if (row >= 1 && row <= rows) pickupsOfRow_[row].push_back(static_cast<int>(i));
  }
}

// A plan that keeps the full margin can vanish from one frame to the next when a gate's edge
// lands on a cell's edge: the same position, worked out from one frame later, rounds to the
// other side. The ball then still gets through with less room, so the planner tries a smaller
// margin before it settles for a crash.
float SteeringPlanner::NextX(const RoadAhead& road) {
  float x = 0;
  for (float margin : {kSafetyMargin, kSafetyMargin / 2, 0.0f}) {
    margin_ = margin;
    x = PlanOnce(road);
    if (lastPlanIsClear_) break;
  }
  margin_ = kSafetyMargin;
  return x;
}

// The rows' values are kept with `reach` cells of -infinity on either side, so the best cell
// within reach is a plain maximum over a run of 2 * reach + 1 values, with no clipping at the
// edges: the same number the clipped range gives, found in a few vector instructions a cell.
float SteeringPlanner::PlanOnce(const RoadAhead& road) {
  const int cells = Cells();
  const int reachCells = kReachCells;
  PlanRows(road);
  const int rows = static_cast<int>(rowEndZ_.size()) - 1;

  constexpr float kOffRoad = -std::numeric_limits<float>::infinity();
  const int padded = cells + 2 * reachCells;
  value_.assign(padded, kOffRoad);
  next_.assign(padded, kOffRoad);
  std::fill(next_.begin() + reachCells, next_.begin() + reachCells + cells, 0.0f);
  blocked_.assign(cells, 0u);
  reward_.assign(cells, 0.0f);
  BucketPickups(road, rows);
  for (int row = rows; row >= 1; --row) {
    MarkRow(road, row, blocked_, reward_);
    const float* __restrict below = next_.data();
    const std::uint32_t* __restrict blocked = blocked_.data();
    const float* __restrict reward = reward_.data();
    float* __restrict value = value_.data() + reachCells;
    const auto crash =
        SameBits<std::uint32_t>(-kCrashPenaltyPerRow * static_cast<float>(rows - row + 1));
    for (int c = 0; c < cells; ++c) {
      float best = below[c];  // the best cell within reach in the row below
      for (int k = 1; k <= 2 * kReachCells; ++k) best = std::max(best, below[c + k]);
      const auto collected = SameBits<std::uint32_t>(reward[c] + best);
      value[c] = SameBits<float>((crash & blocked[c]) | (collected & ~blocked[c]));
    }
    std::swap(value_, next_);
  }
  // next_ now holds row 1: pick the best cell within reach, the nearest of equals.
  const float* first = next_.data() + reachCells;
  const int here = std::clamp(
      static_cast<int>(std::lround((road.ballX - content::kSteerMin) / kCellWidth)), 0, cells - 1);
  int chosen = here;
  for (int c = std::max(0, here - reachCells); c <= std::min(cells - 1, here + reachCells); ++c) {
    const bool better = first[c] > first[chosen] ||
                        (first[c] == first[chosen] && std::abs(c - here) < std::abs(chosen - here));
    if (better) chosen = c;
  }
  lastPlanIsClear_ = first[chosen] > -kCrashPenaltyPerRow / 2;
  const float reach = content::kSidewaysReachPerFrame;
  return std::clamp(CellX(chosen), road.ballX - reach, road.ballX + reach);
}

}  // namespace tw::app
