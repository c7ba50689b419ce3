#pragma once
// The passability proof as it was before it merged states: it follows every combination of draws
// of overlapping cube sets and gates, so its cost grows exponentially with them. Kept only as the
// reference the current proof must agree with, on layouts small enough for it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "content/passability.h"

namespace tw::content::reference {

struct Span {
  double lo = 0, hi = 0;
};
using Spans = std::vector<Span>;  // sorted by lo, disjoint

// How much wider a gate is taken to be, on each side, to stand for all phases between samples.
constexpr double kGateSlack = 0.1;
// Uncovered entry ranges narrower than this are rounding, not a blocked lane.
constexpr double kNegligibleWidth = 1e-3;

inline const Spans kSteerRange = {{kSteerMin, kSteerMax}};

inline void Normalize(Spans& spans) {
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

inline Spans Subtract(const Spans& set, const Spans& blocked) {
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
inline Spans Dilate(const Spans& set) {
  Spans grown;
  for (const Span& span : set) {
    grown.push_back({std::max<double>(span.lo - kSidewaysReachPerFrame, kSteerMin),
                     std::min<double>(span.hi + kSidewaysReachPerFrame, kSteerMax)});
  }
  Normalize(grown);
  return grown;
}

inline bool IsSubset(const Spans& inner, const Spans& outer) {
  std::size_t o = 0;
  for (const Span& span : inner) {
    while (o < outer.size() && outer[o].hi < span.hi) ++o;
    if (o == outer.size() || outer[o].lo > span.lo) return false;
  }
  return true;
}

inline double Width(const Spans& spans) {
  double width = 0;
  for (const Span& span : spans) width += span.hi - span.lo;
  return width;
}

// Whether the rolling ball's height range meets the box's; touching at an edge counts.
inline bool AtBallHeight(const Box& box) {
  constexpr double kTolerance = 1e-3;
  const double bottom = box.center.y - box.size.y / 2, top = box.center.y + box.size.y / 2;
  return bottom < 2 * kBallRadius + kTolerance && top > -kTolerance;
}

inline Span GrownX(const Box& box, double centerLo, double centerHi) {
  return {centerLo - box.size.x / 2 - kBallRadius, centerHi + box.size.x / 2 + kBallRadius};
}
inline Span GrownZ(const Box& box) {
  return {box.center.z - box.size.z / 2 - kBallRadius, box.center.z + box.size.z / 2 + kBallRadius};
}

// Every x the gate's centre passes through between two times since it started sliding.
inline Span GateTravel(const Gate& gate, double from, double to) {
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

// The speeds at which some draw leaves some entry without a way through.
inline std::vector<float> BlockedSpeeds(const TileLayout& layout) {
  std::vector<float> speeds;
  for (float speed : kBallSpeeds) {
    if (SpeedSweep(layout, speed).FindBlockedDraw()) speeds.push_back(speed);
  }
  return speeds;
}

}  // namespace tw::content::reference
