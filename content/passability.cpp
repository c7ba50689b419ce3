#include "content/passability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

// How the check works
//
// The ball is a point (x, z) and every box tagged "Enemy" is grown by the ball's radius along x
// and z, so the ball touches a box exactly when the grown box contains the point. A box counts
// only if its height range meets the rolling ball's (0 to its diameter above the road's top):
// one hanging above the ball or sunk below the road cannot be hit.
//
// At a given speed the ball advances stepZ = speed * kFixedStep per frame and may shift x by at
// most kSidewaysReachPerFrame within [kSteerMin, kSteerMax]. Where the frames fall relative to
// the tile's start is unknown, so step j stands for every real frame-to-frame move whose z lies
// in [j * stepZ, (j + 2) * stepZ]: the x at both ends of the move must be clear of every grown
// box that reaches into that span. That is enough for the whole move to be clear: a grown box is
// at least 2 * kBallRadius = 1 wide, wider than one frame's reach (0.2), so two clear x's one
// frame apart lie on the same side of it. Grown boxes are also deeper than any stepZ (every box
// is at least kMinObstacleDepth = kMaxSpeed * kFixedStep deep), so none fits between frames.
//
// The sweep runs backwards from the tile's end and keeps, per frame, the set of x (a union of
// intervals) from which the end can still be reached. The tile is passable when that set at the
// tile's start is the whole steering range: then every entry x has a way through.
//
// What changes from one run to the next is searched exhaustively:
// - each cube set has one of its first three cubes hidden: all three draws;
// - each gate's phase on arrival is unknown, from "starts sliding only after the ball has left
//   the tile" to any point of its period. The phase is sampled every phaseStep seconds, and for
//   a sample the gate is taken to cover every x it passes through from phaseStep / 2 before to
//   phaseStep / 2 after the frame's time span. Every real phase lies within phaseStep / 2 of a
//   sample, so a way past the grown gate of the nearest sample is a way past the real gate. The
//   step is chosen so that the gate grows by at most kGateSlack on each side.
// Draws are combined lazily: the sweep splits into one branch per draw when it reaches a cube
// set or gate, and where no cube set or gate is in the way, branches whose reachable sets are
// supersets of another branch's are dropped (with more room they pass wherever the smaller one
// does). Branches from one part usually merge again before the next part, so the number of
// combinations stays small.
namespace tw::content {
namespace {

struct Span {
  double lo = 0, hi = 0;
};
using Spans = std::vector<Span>;  // sorted by lo, disjoint

// How much wider a gate is taken to be, on each side, to stand for all phases between samples.
constexpr double kGateSlack = 0.1;
// Uncovered entry ranges narrower than this are rounding, not a blocked lane.
constexpr double kNegligibleWidth = 1e-3;

const Spans kSteerRange = {{kSteerMin, kSteerMax}};

void Normalize(Spans& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  Spans merged;
  for (const Span& span : spans) {
    if (!merged.empty() && span.lo <= merged.back().hi) {
      merged.back().hi = std::max(merged.back().hi, span.hi);
    } else {
      merged.push_back(span);
    }
  }
  spans = std::move(merged);
}

Spans Subtract(const Spans& set, const Spans& blocked) {
  Spans result;
  std::size_t b = 0;
  for (Span piece : set) {
    while (b < blocked.size() && blocked[b].hi < piece.lo) ++b;
    for (std::size_t k = b; k < blocked.size() && blocked[k].lo <= piece.hi; ++k) {
      if (blocked[k].lo > piece.lo) result.push_back({piece.lo, blocked[k].lo});
      piece.lo = std::max(piece.lo, blocked[k].hi);
    }
    if (piece.lo < piece.hi) result.push_back(piece);
  }
  return result;
}

// Every x one frame's steering away from the set, within the steering range.
Spans Dilate(const Spans& set) {
  Spans grown;
  for (const Span& span : set) {
    grown.push_back({std::max<double>(span.lo - kSidewaysReachPerFrame, kSteerMin),
                     std::min<double>(span.hi + kSidewaysReachPerFrame, kSteerMax)});
  }
  Normalize(grown);
  return grown;
}

bool IsSubset(const Spans& inner, const Spans& outer) {
  std::size_t o = 0;
  for (const Span& span : inner) {
    while (o < outer.size() && outer[o].hi < span.hi) ++o;
    if (o == outer.size() || outer[o].lo > span.lo) return false;
  }
  return true;
}

double Width(const Spans& spans) {
  double width = 0;
  for (const Span& span : spans) width += span.hi - span.lo;
  return width;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", std::fabs(value) < 5e-4 ? 0.0 : value);
  return text;
}

// Whether the rolling ball's height range meets the box's; touching at an edge counts.
bool AtBallHeight(const Box& box) {
  constexpr double kTolerance = 1e-3;
  const double bottom = box.center.y - box.size.y / 2, top = box.center.y + box.size.y / 2;
  return bottom < 2 * kBallRadius + kTolerance && top > -kTolerance;
}

Span GrownX(const Box& box, double centerLo, double centerHi) {
  return {centerLo - box.size.x / 2 - kBallRadius, centerHi + box.size.x / 2 + kBallRadius};
}
Span GrownZ(const Box& box) {
  return {box.center.z - box.size.z / 2 - kBallRadius, box.center.z + box.size.z / 2 + kBallRadius};
}

// Every x the gate's centre passes through between two times since it started sliding.
Span GateTravel(const Gate& gate, double from, double to) {
  const double a = GateCenterX(gate, from), b = GateCenterX(gate, to);
  Span travel{std::min(a, b), std::max(a, b)};
  // The motion turns at every half period; a turn inside the window reaches an end of the path.
  const double half = gate.period / 2.0;
  for (double turn = std::ceil(std::max(from, 0.0) / half); turn * half < to; ++turn) {
    const double x = static_cast<long>(turn) % 2 == 0 ? gate.box.center.x : gate.toX;
    travel.lo = std::min(travel.lo, x);
    travel.hi = std::max(travel.hi, x);
  }
  return travel;
}

// A cube set or a gate: the parts of a layout that differ from run to run.
struct RandomPart {
  bool isGate = false;
  int index = 0;      // into the layout's cubeSets or gates
  int firstStep = 0;  // the steps it can block
  int lastStep = 0;
  int draws = 1;  // cube sets: which cube is hidden; gates: phase samples
  double firstPhase = 0;
  double phaseStep = 0;
};

// One combination of draws, and the x's from which it still gets through.
struct Branch {
  Spans reachable;
  std::vector<int> draws;  // per random part; -1 until the sweep has come to it
};

class SpeedSweep {
 public:
  SpeedSweep(const TileLayout& layout, double speed)
      : layout_(layout),
        stepZ_(speed * kFixedStep),
        steps_(static_cast<int>(std::ceil(kTileLength / stepZ_))),
        tileSeconds_((steps_ + 1) * kFixedStep) {
    for (std::size_t i = 0; i < layout.cubeSets.size(); ++i) AddCubeSet(static_cast<int>(i));
    for (std::size_t i = 0; i < layout.gates.size(); ++i) AddGate(static_cast<int>(i));
  }

  // A branch with no way through from some entries, if there is one.
  std::optional<Branch> FindBlockedDraw() const {
    std::vector<Branch> branches = {{kSteerRange, std::vector<int>(parts_.size(), -1)}};
    for (int step = steps_ - 1; step >= 0; --step) {
      if (StartsNewParts(step)) {
        if (!AnyPartAt(step + 1)) DropRoomierBranches(branches);
        branches = SplitForPartsEndingAt(step, branches);
      }
      for (Branch& branch : branches) {
        const Spans blocked = BlockedAt(step, branch.draws);
        branch.reachable = Subtract(Dilate(Subtract(branch.reachable, blocked)), blocked);
        if (branch.reachable.empty()) return WithUndrawnPartsAtZero(branch);
      }
    }
    for (const Branch& branch : branches) {
      if (Width(Subtract(kSteerRange, branch.reachable)) > kNegligibleWidth) return branch;
    }
    return std::nullopt;
  }

  // Rolls forward from every x in `entry` with the given draws; the z where the last path ends.
  double BlockedZFrom(const Span& entry, const std::vector<int>& draws) const {
    Spans reachable = {entry};
    for (int step = 0; step < steps_; ++step) {
      const Spans blocked = BlockedAt(step, draws);
      reachable = Subtract(Dilate(Subtract(reachable, blocked)), blocked);
      if (reachable.empty()) return (step + 1) * stepZ_;
    }
    return kTileLength;
  }

  double PhaseOf(const RandomPart& part, int draw) const {
    return part.firstPhase + draw * part.phaseStep;
  }
  const std::vector<RandomPart>& parts() const { return parts_; }

 private:
  bool Touches(const Span& z, int step) const {
    return z.lo <= (step + 2) * stepZ_ && z.hi >= step * stepZ_;
  }

  void SetSteps(RandomPart& part, const Span& z) const {
    part.firstStep = std::max(0, static_cast<int>(std::floor(z.lo / stepZ_)) - 2);
    part.lastStep = std::min(steps_ - 1, static_cast<int>(std::floor(z.hi / stepZ_)));
  }

  void AddCubeSet(int index) {
    RandomPart part;
    part.index = index;
    part.draws = 3;
    Span z = GrownZ(layout_.cubeSets[index].cubes[0]);
    for (const Box& cube : layout_.cubeSets[index].cubes) {
      z.lo = std::min(z.lo, GrownZ(cube).lo);
      z.hi = std::max(z.hi, GrownZ(cube).hi);
    }
    SetSteps(part, z);
    parts_.push_back(part);
  }

  void AddGate(int index) {
    const Gate& gate = layout_.gates[index];
    RandomPart part;
    part.isGate = true;
    part.index = index;
    const double slideSpeed = 2 * std::fabs(gate.toX - gate.box.center.x) / gate.period;
    if (slideSpeed > 0) {
      // Phases from "starts sliding as the ball leaves the tile" to the end of one period.
      part.phaseStep = 2 * kGateSlack / slideSpeed;
      part.draws = static_cast<int>(std::ceil((gate.period + tileSeconds_) / part.phaseStep));
      part.firstPhase = -tileSeconds_ + part.phaseStep / 2;
    }
    SetSteps(part, GrownZ(gate.box));
    parts_.push_back(part);
  }

  Spans BlockedAt(int step, const std::vector<int>& draws) const {
    Spans blocked;
    for (const Box& box : layout_.obstacles) {
      if (AtBallHeight(box) && Touches(GrownZ(box), step))
        blocked.push_back(GrownX(box, box.center.x, box.center.x));
    }
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      const RandomPart& part = parts_[p];
      if (step < part.firstStep || step > part.lastStep) continue;
      if (part.isGate) {
        AddGateBlock(part, step, draws[p], blocked);
      } else {
        AddCubeSetBlock(part, step, draws[p], blocked);
      }
    }
    Normalize(blocked);
    return blocked;
  }

  void AddCubeSetBlock(const RandomPart& part, int step, int hidden, Spans& blocked) const {
    const std::vector<Box>& cubes = layout_.cubeSets[part.index].cubes;
    for (int c = 0; c < static_cast<int>(cubes.size()); ++c) {
      if (c != hidden && AtBallHeight(cubes[c]) && Touches(GrownZ(cubes[c]), step)) {
        blocked.push_back(GrownX(cubes[c], cubes[c].center.x, cubes[c].center.x));
      }
    }
  }

  void AddGateBlock(const RandomPart& part, int step, int draw, Spans& blocked) const {
    const Gate& gate = layout_.gates[part.index];
    if (!AtBallHeight(gate.box) || !Touches(GrownZ(gate.box), step)) return;
    const double phase = PhaseOf(part, draw);
    const Span travel = GateTravel(gate, phase + step * kFixedStep - part.phaseStep / 2,
                                   phase + (step + 1) * kFixedStep + part.phaseStep / 2);
    blocked.push_back(GrownX(gate.box, travel.lo, travel.hi));
  }

  bool AnyPartAt(int step) const {
    return std::any_of(parts_.begin(), parts_.end(), [step](const RandomPart& part) {
      return step >= part.firstStep && step <= part.lastStep;
    });
  }
  bool StartsNewParts(int step) const {
    return std::any_of(parts_.begin(), parts_.end(),
                       [step](const RandomPart& part) { return part.lastStep == step; });
  }

  std::vector<Branch> SplitForPartsEndingAt(int step, const std::vector<Branch>& branches) const {
    std::vector<Branch> result = branches;
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      if (parts_[p].lastStep != step) continue;
      std::vector<Branch> split;
      for (const Branch& branch : result) {
        for (int draw = 0; draw < parts_[p].draws; ++draw) {
          split.push_back(branch);
          split.back().draws[p] = draw;
        }
      }
      result = std::move(split);
    }
    return result;
  }

  // Only valid where no cube set or gate is in play: branches then differ only in what they can
  // reach, and one that reaches a superset of another's passes wherever that one does.
  static void DropRoomierBranches(std::vector<Branch>& branches) {
    std::stable_sort(branches.begin(), branches.end(), [](const Branch& a, const Branch& b) {
      return Width(a.reachable) < Width(b.reachable);
    });
    std::vector<Branch> kept;
    for (Branch& branch : branches) {
      const bool covered = std::any_of(kept.begin(), kept.end(), [&](const Branch& tighter) {
        return IsSubset(tighter.reachable, branch.reachable);
      });
      if (!covered) kept.push_back(std::move(branch));
    }
    branches = std::move(kept);
  }

  static Branch WithUndrawnPartsAtZero(Branch branch) {
    // Nothing before this point can help, so any draw of the parts not reached yet will do.
    for (int& draw : branch.draws) draw = std::max(draw, 0);
    return branch;
  }

  const TileLayout& layout_;
  double stepZ_;
  int steps_;
  double tileSeconds_;
  std::vector<RandomPart> parts_;
};

Span WidestBlockedEntry(const Spans& reachable) {
  const Spans blocked = Subtract(kSteerRange, reachable);
  return *std::max_element(blocked.begin(), blocked.end(),
                           [](const Span& a, const Span& b) { return a.hi - a.lo < b.hi - b.lo; });
}

std::string LayoutLabel(int index, const std::string& name) {
  return "layout " + std::to_string(index) + " \"" + name + "\"";
}

std::string Describe(const PassFailure& failure) {
  std::string text =
      LayoutLabel(failure.layoutIndex, failure.layoutName) + ": at speed " + Number(failure.speed);
  for (std::size_t i = 0; i < failure.hiddenCubes.size(); ++i) {
    text += ", cube set " + std::to_string(i) + " missing cube " +
            std::to_string(failure.hiddenCubes[i]);
  }
  for (std::size_t i = 0; i < failure.gatePhases.size(); ++i) {
    text += ", gate " + std::to_string(i) + " at phase " + Number(failure.gatePhases[i]) + " s";
  }
  return text + ": from entry x " + Number(failure.entryMinX) + " to " + Number(failure.entryMaxX) +
         " every path is blocked by z " + Number(failure.blockedZ);
}

PassFailure DescribeBlockedDraw(int index, const TileLayout& layout, float speed,
                                const SpeedSweep& sweep, const Branch& branch) {
  PassFailure failure;
  failure.layoutIndex = index;
  failure.layoutName = layout.name;
  failure.speed = speed;
  failure.hiddenCubes.resize(layout.cubeSets.size());
  failure.gatePhases.resize(layout.gates.size());
  for (std::size_t p = 0; p < sweep.parts().size(); ++p) {
    const RandomPart& part = sweep.parts()[p];
    if (part.isGate) {
      failure.gatePhases[part.index] = static_cast<float>(sweep.PhaseOf(part, branch.draws[p]));
    } else {
      failure.hiddenCubes[part.index] = branch.draws[p];
    }
  }
  const Span entry = WidestBlockedEntry(branch.reachable);
  failure.entryMinX = static_cast<float>(entry.lo);
  failure.entryMaxX = static_cast<float>(entry.hi);
  failure.blockedZ = static_cast<float>(sweep.BlockedZFrom(entry, branch.draws));
  failure.message = Describe(failure);
  return failure;
}

// A grown box poking past the tile's ends would block the ball on the neighbouring tile, which
// is checked without it.
std::optional<PassFailure> CheckEnds(int index, const TileLayout& layout) {
  std::vector<Box> boxes = layout.obstacles;
  for (const CubeSet& set : layout.cubeSets)
    boxes.insert(boxes.end(), set.cubes.begin(), set.cubes.end());
  for (const Gate& gate : layout.gates) boxes.push_back(gate.box);
  for (const Box& box : boxes) {
    const Span z = GrownZ(box);
    if (!AtBallHeight(box) || (z.lo >= 0 && z.hi <= kTileLength)) continue;
    PassFailure failure;
    failure.layoutIndex = index;
    failure.layoutName = layout.name;
    failure.blockedZ = z.lo < 0 ? box.center.z - box.size.z / 2 : box.center.z + box.size.z / 2;
    failure.message = LayoutLabel(index, layout.name) + ": the box at z " + Number(box.center.z) +
                      " comes within the ball's radius of the tile's " +
                      (z.lo < 0 ? "start" : "end");
    return failure;
  }
  return std::nullopt;
}

}  // namespace

std::vector<PassFailure> CheckPassable(const TileSet& tiles) {
  std::vector<PassFailure> failures;
  for (std::size_t i = 0; i < tiles.layouts.size(); ++i) {
    const int index = static_cast<int>(i);
    const TileLayout& layout = tiles.layouts[i];
    if (auto failure = CheckEnds(index, layout)) failures.push_back(std::move(*failure));
    for (float speed : kBallSpeeds) {
      const SpeedSweep sweep(layout, speed);
      if (const auto blocked = sweep.FindBlockedDraw()) {
        failures.push_back(DescribeBlockedDraw(index, layout, speed, sweep, *blocked));
      }
    }
  }
  return failures;
}

}  // namespace tw::content
