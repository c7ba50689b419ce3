#include "content/passability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "content/x_spans.h"

// How the check works
//
// The ball is a point (x, z) and every box tagged "Enemy" is grown by the ball's radius along x
// and z, so the ball touches a box exactly when the grown box contains the point. A box counts
// only if its height range meets the rolling ball's (0 to its diameter above the road's top):
// one hanging above the ball or sunk below the road cannot be hit.
//
// At a given speed the ball advances stepZ = speed * kFixedStep per frame and may shift x by at
// most the player's reach per frame within [kSteerMin, kSteerMax]. Where the frames fall
// relative to the tile's start is unknown, so step j stands for every real frame-to-frame move
// whose z lies in [j * stepZ, (j + 2) * stepZ]: the x at both ends of the move must be clear of
// every grown box that reaches into that span. That is enough for the whole move to be clear: a
// grown box is at least 2 * kBallRadius = 1 wide, wider than one frame's reach (0.2), so two
// clear x's one frame apart lie on the same side of it. Grown boxes are also deeper than any
// stepZ (every box is at least kMinObstacleDepth = kMaxSpeed * kFixedStep deep), so none fits
// between frames.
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
//   step is chosen so that the gate grows by at most kGateSlack on each side (more only for a
//   gate that crosses the road in a few frames, and so blocks all of its path anyway).
//
// The player sees the whole tile, so the way through may depend on every draw. A state of the
// sweep is a set of reachable x together with the draws of the cube sets and gates still ahead
// of it (in the sweep's direction): a part joins the state's draws where the sweep first meets
// it, one state per draw, and leaves them where the sweep has passed it, since it blocks nothing
// further on. States with the same draws then differ only in what they can reach, and one that
// reaches a superset of another's passes wherever that one does: only the tighter is kept. So
// parts one after another along the road cost the sum of their draws, not the product; only
// parts that overlap along the road multiply, and the proof's budget bounds that.
namespace tw::content {
namespace {

// How much wider a gate is taken to be, on each side, to stand for all phases between samples.
constexpr double kGateSlack = 0.1;
// The finest phase sampling, a quarter frame: finer would only resolve gates too fast to dodge.
constexpr double kMinPhaseStep = kFixedStep / 4.0;
// Uncovered entry ranges narrower than this are rounding, not a blocked lane.
constexpr double kNegligibleWidth = 1e-3;
// States with the same draws are compared with this many of the tightest kept so far; missing
// a comparison only keeps a redundant state.
constexpr std::size_t kDominanceChecks = 16;
// States with the same draws of the parts in play beyond this many are merged into one.
constexpr std::size_t kMaxStatesPerDraws = 64;
// The most states held at one frame, which bounds the proof's memory (about 100 bytes each).
constexpr std::size_t kMaxLiveStates = 1 << 18;

const Spans kSteerRange = {{kSteerMin, kSteerMax}};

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
  const Span wholePath{std::min<double>(gate.box.center.x, gate.toX),
                       std::max<double>(gate.box.center.x, gate.toX)};
  const double sliding = std::max(from, 0.0);
  const double half = gate.period / 2.0;
  // A window of a whole period (or too far on for doubles to tell the turns apart) covers it all.
  if (to > 0 && (to - sliding >= gate.period || sliding / half > 1e15)) return wholePath;
  // The motion turns at every half period; a turn inside the window reaches an end of the path.
  // The window is shorter than a period, so it holds at most two turns.
  double turn = std::ceil(sliding / half);
  for (int turns = 0; turns < 3 && turn * half < to; ++turns, ++turn) {
    const double x = std::fmod(turn, 2.0) == 0 ? gate.box.center.x : gate.toX;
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

// The draw of every random part, in the order of the sweep's parts.
using Draws = std::vector<int>;

struct PartDraw {
  int part = 0, draw = 0;
};

// The draw of a part the sweep has passed, kept only to name a blocked draw; each points to the
// state's previous one.
struct PassedDraw {
  int part = 0, draw = 0, previous = -1;
};

// A set of x from which the tile's end can be reached, for some draws.
struct State {
  Spans reachable;
  std::uint64_t liveDraws = 0;  // the draws of the parts in play (see LiveDraws)
  int passed = -1;              // the last of its passed parts' draws, in PassedDraw entries
  // Stands for several states' draws of passed parts at once (see DropRoomierStates): a player
  // in it gets through whichever of them came, but one outside may still have had a way.
  bool merged = false;
};

// What one sweep found at one speed.
struct SweepResult {
  enum class Verdict { kPassable, kBlocked, kTooManyStates } verdict = Verdict::kPassable;
  Draws draws;      // kBlocked: the draw with no way through
  Spans reachable;  // and the entries that still get through with it
};

// What a proof may still spend, in states followed (see kMaxLayoutProofStates).
class ProofBudget {
 public:
  explicit ProofBudget(std::size_t states) : left_(states) {}
  // False, spending nothing, when fewer states are left.
  bool Spend(std::size_t states) {
    if (states > left_) return false;
    left_ -= states;
    return true;
  }
  std::size_t left() const { return left_; }

 private:
  std::size_t left_;
};

class SpeedSweep {
 public:
  SpeedSweep(const TileLayout& layout, double speed, double reach)
      : layout_(layout),
        reach_(reach),
        stepZ_(speed * kFixedStep),
        steps_(static_cast<int>(std::ceil(kTileLength / stepZ_))),
        tileSeconds_((steps_ + 1) * kFixedStep) {
    std::vector<Box> fixed;
    for (const Box& box : layout.obstacles) fixed.push_back(box);
    for (std::size_t i = 0; i < layout.cubeSets.size(); ++i) {
      const std::vector<Box>& cubes = layout.cubeSets[i].cubes;
      // Only one of the first three can be hidden: the others are always there.
      fixed.insert(fixed.end(), cubes.begin() + 3, cubes.end());
      AddCubeSet(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < layout.gates.size(); ++i) {
      const Gate& gate = layout.gates[i];
      if (gate.toX == gate.box.center.x) {
        fixed.push_back(gate.box);  // it slides nowhere
      } else {
        AddGate(static_cast<int>(i));
      }
    }
    LayFixedBlocks(fixed);
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      partsEndingAt_[parts_[p].lastStep].push_back(static_cast<int>(p));
      partsStartingAt_[parts_[p].firstStep].push_back(static_cast<int>(p));
    }
  }

  // Sweeps from the tile's end to its start; `budget` is the states it may still follow, and
  // what it follows is taken off. With `mergeRoomiest` it keeps at most kMaxStatesPerDraws
  // states per draws (see DropRoomierStates).
  SweepResult Sweep(ProofBudget& budget, bool mergeRoomiest) const;

  // Rolls forward from every x in `entry` with the given draws; the z where the last path ends.
  double BlockedZFrom(const Span& entry, const Draws& draws) const {
    Spans reachable = {entry}, blocked, scratch;
    std::vector<PartDraw> drawn;
    for (int step = 0; step < steps_; ++step) {
      drawn.clear();
      for (std::size_t p = 0; p < parts_.size(); ++p) {
        if (step >= parts_[p].firstStep && step <= parts_[p].lastStep)
          drawn.push_back({static_cast<int>(p), draws[p]});
      }
      BlockedAt(step, drawn, blocked);
      Advance(reachable, blocked, scratch);
      if (reachable.empty()) return (step + 1) * stepZ_;
    }
    return kTileLength;
  }

  double PhaseOf(const RandomPart& part, int draw) const {
    return part.firstPhase + draw * part.phaseStep;
  }
  const std::vector<RandomPart>& parts() const { return parts_; }

 private:
  class LiveDraws;

  std::vector<State> Split(const std::vector<State>& states, int part, const LiveDraws& live) const;

  bool Touches(const Span& z, int step) const {
    return z.lo <= (step + 2) * stepZ_ && z.hi >= step * stepZ_;
  }

  void SetSteps(RandomPart& part, const Span& z) const {
    part.firstStep = std::max(0, static_cast<int>(std::floor(z.lo / stepZ_)) - 2);
    part.lastStep =
        std::clamp(static_cast<int>(std::floor(z.hi / stepZ_)), part.firstStep, steps_ - 1);
  }

  void AddCubeSet(int index) {
    RandomPart part;
    part.index = index;
    part.draws = 3;
    const std::vector<Box>& cubes = layout_.cubeSets[index].cubes;
    Span z = GrownZ(cubes[0]);
    for (int c = 1; c < 3; ++c) {
      z.lo = std::min(z.lo, GrownZ(cubes[c]).lo);
      z.hi = std::max(z.hi, GrownZ(cubes[c]).hi);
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
    // Phases from "starts sliding as the ball leaves the tile" to the end of one period.
    part.phaseStep = std::max(2 * kGateSlack / slideSpeed, kMinPhaseStep);
    part.draws =
        static_cast<int>(std::min(std::ceil((gate.period + tileSeconds_) / part.phaseStep), 1e6));
    part.firstPhase = -tileSeconds_ + part.phaseStep / 2;
    SetSteps(part, GrownZ(gate.box));
    // Every sample that has the gate still standing when the ball has passed it is the same
    // draw: keep the last of them.
    const double lastRest = -(part.lastStep + 1) * kFixedStep - part.phaseStep / 2;
    const double rests = std::floor((lastRest - part.firstPhase) / part.phaseStep);
    if (rests > 0 && rests < part.draws) {
      part.firstPhase += rests * part.phaseStep;
      part.draws -= static_cast<int>(rests);
    }
    parts_.push_back(part);
  }

  // The blocks of everything that never changes, per step: obstacles, the cubes past a cube
  // set's third, gates that do not move. Built once, in x order, so no step needs sorting.
  void LayFixedBlocks(const std::vector<Box>& boxes) {
    std::vector<std::pair<Span, Span>> grown;  // x, z
    for (const Box& box : boxes) {
      if (AtBallHeight(box))
        grown.push_back({GrownX(box, box.center.x, box.center.x), GrownZ(box)});
    }
    std::sort(grown.begin(), grown.end(),
              [](const auto& a, const auto& b) { return a.first.lo < b.first.lo; });
    fixedBlocked_.resize(steps_);
    partsEndingAt_.resize(steps_);
    partsStartingAt_.resize(steps_);
    for (const auto& [x, z] : grown) {
      const int first = std::max(0, static_cast<int>(std::floor(z.lo / stepZ_)) - 2);
      for (int step = first; step < steps_ && step * stepZ_ <= z.hi; ++step) {
        if (Touches(z, step)) AppendSorted(fixedBlocked_[step], x);
      }
    }
  }

  // Everything blocked at a step, for the given draws of the parts in play there.
  void BlockedAt(int step, const std::vector<PartDraw>& drawn, Spans& blocked) const {
    blocked = fixedBlocked_[step];
    bool added = false;
    for (const PartDraw& d : drawn) {
      const RandomPart& part = parts_[d.part];
      added |= part.isGate ? AddGateBlock(part, step, d.draw, blocked)
                           : AddCubeSetBlock(part, step, d.draw, blocked);
    }
    if (added) Normalize(blocked);
  }

  bool AddCubeSetBlock(const RandomPart& part, int step, int hidden, Spans& blocked) const {
    const std::vector<Box>& cubes = layout_.cubeSets[part.index].cubes;
    bool added = false;
    for (int c = 0; c < 3; ++c) {
      if (c != hidden && AtBallHeight(cubes[c]) && Touches(GrownZ(cubes[c]), step)) {
        blocked.push_back(GrownX(cubes[c], cubes[c].center.x, cubes[c].center.x));
        added = true;
      }
    }
    return added;
  }

  bool AddGateBlock(const RandomPart& part, int step, int draw, Spans& blocked) const {
    const Gate& gate = layout_.gates[part.index];
    if (!AtBallHeight(gate.box) || !Touches(GrownZ(gate.box), step)) return false;
    const double phase = PhaseOf(part, draw);
    const Span travel = GateTravel(gate, phase + step * kFixedStep - part.phaseStep / 2,
                                   phase + (step + 1) * kFixedStep + part.phaseStep / 2);
    blocked.push_back(GrownX(gate.box, travel.lo, travel.hi));
    return true;
  }

  // One frame back: the x's clear at this step from which a clear x one frame on is reachable.
  void Advance(Spans& reachable, const Spans& blocked, Spans& scratch) const {
    Subtract(reachable, blocked, scratch);
    Dilate(scratch, reach_, kSteerMin, kSteerMax);
    Subtract(scratch, blocked, reachable);
  }

  const TileLayout& layout_;
  double reach_;
  double stepZ_;
  int steps_;
  double tileSeconds_;
  std::vector<RandomPart> parts_;
  std::vector<Spans> fixedBlocked_;                // per step
  std::vector<std::vector<int>> partsEndingAt_;    // per step: parts whose last step it is
  std::vector<std::vector<int>> partsStartingAt_;  // per step: parts whose first step it is
};

// The draws of the parts a state has met and not yet passed, as one number in mixed radix (the
// part met last is the lowest digit): their combinations are at most the states that hold them.
class SpeedSweep::LiveDraws {
 public:
  explicit LiveDraws(const std::vector<RandomPart>& parts) : parts_(parts) {}

  std::uint64_t Join(int part, std::uint64_t key, int draw) const {
    return key * parts_[part].draws + draw;
  }
  void Joined(int part) {
    for (std::uint64_t& stride : strides_) stride *= parts_[part].draws;
    live_.push_back(part);
    strides_.push_back(1);
  }

  // The draw of every live part in a key.
  void Decode(std::uint64_t key, std::vector<PartDraw>& drawn) const {
    drawn.clear();
    for (std::size_t i = 0; i < live_.size(); ++i)
      drawn.push_back({live_[i], static_cast<int>(key / strides_[i] % parts_[live_[i]].draws)});
  }
  // The draw of a live part in a key; -1 if the part is not live.
  int DrawOf(int part, std::uint64_t key) const {
    for (std::size_t i = 0; i < live_.size(); ++i) {
      if (live_[i] == part) return static_cast<int>(key / strides_[i] % parts_[part].draws);
    }
    return -1;
  }
  // The key without the part.
  std::uint64_t Without(int part, std::uint64_t key) const {
    const std::size_t i = Position(part);
    return key / (strides_[i] * parts_[part].draws) * strides_[i] + key % strides_[i];
  }
  std::size_t size() const { return live_.size(); }
  void Left(int part) {
    const std::size_t i = Position(part);
    for (std::size_t k = 0; k < i; ++k) strides_[k] /= parts_[part].draws;
    live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    strides_.erase(strides_.begin() + static_cast<std::ptrdiff_t>(i));
  }

 private:
  std::size_t Position(int part) const {
    return static_cast<std::size_t>(std::find(live_.begin(), live_.end(), part) - live_.begin());
  }

  const std::vector<RandomPart>& parts_;
  std::vector<int> live_;
  std::vector<std::uint64_t> strides_;
};

// Keeps, of the states with the same live draws, only those that reach no superset of another's;
// where that still leaves more than kMaxStatesPerDraws, the roomiest are merged into one that
// reaches only what all of them reach. That one is stricter than each (a player in it need not
// know which of their draws came), so a way through from it is a way through from each; only
// where it is blocked does the proof no longer know. Returns the comparisons it made.
std::size_t DropRoomierStates(std::vector<State>& states, bool mergeRoomiest) {
  std::vector<std::pair<double, std::size_t>> order;  // width, index
  for (std::size_t i = 0; i < states.size(); ++i) order.push_back({Width(states[i].reachable), i});
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const auto keyA = states[a.second].liveDraws, keyB = states[b.second].liveDraws;
    return keyA != keyB ? keyA < keyB : a.first < b.first;
  });
  std::vector<State> kept;
  std::size_t groupStart = 0, comparisons = states.size();
  Spans common;
  for (const auto& [width, i] : order) {
    State& state = states[i];
    if (groupStart < kept.size() && kept[groupStart].liveDraws != state.liveDraws)
      groupStart = kept.size();
    const std::size_t checks = std::min(kept.size() - groupStart, kDominanceChecks);
    comparisons += checks;
    const bool covered = std::any_of(
        kept.begin() + static_cast<std::ptrdiff_t>(groupStart),
        kept.begin() + static_cast<std::ptrdiff_t>(groupStart + checks),
        [&](const State& tighter) { return IsSubset(tighter.reachable, state.reachable); });
    if (covered) continue;
    if (!mergeRoomiest || kept.size() - groupStart < kMaxStatesPerDraws) {
      kept.push_back(std::move(state));
    } else {
      State& last = kept.back();
      Intersect(last.reachable, state.reachable, common);
      std::swap(last.reachable, common);
      last.merged = true;
    }
  }
  states = std::move(kept);
  return comparisons;
}

SweepResult SpeedSweep::Sweep(ProofBudget& budget, bool mergeRoomiest) const {
  const SweepResult kTooManyStates{SweepResult::Verdict::kTooManyStates, {}, {}};
  LiveDraws live(parts_);
  std::vector<PassedDraw> passed;
  std::vector<State> states = {{kSteerRange, 0, -1}};
  const auto blockedDraw = [&](const State& state) {
    SweepResult result{SweepResult::Verdict::kBlocked, Draws(parts_.size(), 0), state.reachable};
    for (std::size_t p = 0; p < parts_.size(); ++p)
      result.draws[p] = std::max(0, live.DrawOf(static_cast<int>(p), state.liveDraws));
    for (int entry = state.passed; entry >= 0; entry = passed[entry].previous)
      result.draws[passed[entry].part] = passed[entry].draw;
    return result;
  };
  Spans blocked, scratch;
  std::vector<PartDraw> drawn;
  for (int step = steps_ - 1; step >= 0; --step) {
    for (int part : partsEndingAt_[step]) {
      const std::size_t wanted = states.size() * parts_[part].draws;
      if (wanted > kMaxLiveStates || !budget.Spend(wanted)) return kTooManyStates;
      states = Split(states, part, live);
      live.Joined(part);
    }
    // Each part in play costs a little more per state, for its blocks.
    if (!budget.Spend(states.size() * (1 + live.size()))) return kTooManyStates;
    for (State& state : states) {
      live.Decode(state.liveDraws, drawn);
      BlockedAt(step, drawn, blocked);
      Advance(state.reachable, blocked, scratch);
      if (state.reachable.empty()) return state.merged ? kTooManyStates : blockedDraw(state);
    }
    for (int part : partsStartingAt_[step]) {
      for (State& state : states) {
        passed.push_back({part, live.DrawOf(part, state.liveDraws), state.passed});
        state.passed = static_cast<int>(passed.size()) - 1;
        state.liveDraws = live.Without(part, state.liveDraws);
      }
      live.Left(part);
    }
    // States can only have become alike where a part was left behind, or where none is in play
    // and the open road lets them catch up with each other.
    if (!partsStartingAt_[step].empty() || (live.size() == 0 && states.size() > 1)) {
      // A comparison costs a fraction of a state's frame.
      if (!budget.Spend((DropRoomierStates(states, mergeRoomiest) + 3) / 4)) return kTooManyStates;
    }
  }
  for (const State& state : states) {
    if (Width(Subtract(kSteerRange, state.reachable)) > kNegligibleWidth)
      return state.merged ? kTooManyStates : blockedDraw(state);
  }
  return {};
}

std::vector<State> SpeedSweep::Split(const std::vector<State>& states, int part,
                                     const LiveDraws& live) const {
  std::vector<State> split;
  split.reserve(states.size() * parts_[part].draws);
  for (const State& state : states) {
    for (int draw = 0; draw < parts_[part].draws; ++draw)
      split.push_back(
          {state.reachable, live.Join(part, state.liveDraws, draw), state.passed, state.merged});
  }
  return split;
}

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
                                const SpeedSweep& sweep, const SweepResult& blocked) {
  PassFailure failure;
  failure.layoutIndex = index;
  failure.layoutName = layout.name;
  failure.speed = speed;
  failure.hiddenCubes.resize(layout.cubeSets.size());
  failure.gatePhases.resize(layout.gates.size());
  for (std::size_t p = 0; p < sweep.parts().size(); ++p) {
    const RandomPart& part = sweep.parts()[p];
    if (part.isGate) {
      failure.gatePhases[part.index] = static_cast<float>(sweep.PhaseOf(part, blocked.draws[p]));
    } else {
      failure.hiddenCubes[part.index] = blocked.draws[p];
    }
  }
  const Span entry = WidestBlockedEntry(blocked.reachable);
  failure.entryMinX = static_cast<float>(entry.lo);
  failure.entryMaxX = static_cast<float>(entry.hi);
  failure.blockedZ = static_cast<float>(sweep.BlockedZFrom(entry, blocked.draws));
  failure.message = Describe(failure);
  return failure;
}

PassFailure DescribeTooIntricate(int index, const TileLayout& layout, float speed,
                                 bool fileBudgetSpent) {
  PassFailure failure;
  failure.kind = PassFailure::Kind::kTooIntricate;
  failure.layoutIndex = index;
  failure.layoutName = layout.name;
  failure.speed = speed;
  failure.message = LayoutLabel(index, layout.name) + ": at speed " + Number(speed);
  if (fileBudgetSpent) {
    failure.message +=
        ": the layouts up to here took all the states the proof may follow for one file; use "
        "fewer or simpler layouts";
  } else {
    failure.message +=
        ": its cube sets and gates come in too many combinations to prove it passable; space "
        "them out along the road or use fewer";
  }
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
    failure.kind = PassFailure::Kind::kNearTileEnd;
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

PlayerModel SkilledPlayer() {
  return {std::vector<float>(kBallSpeeds.begin(), kBallSpeeds.end()), kSidewaysReachPerFrame};
}

LayoutProof CheckLayout(int index, const TileLayout& layout, const PlayerModel& player,
                        std::size_t budget) {
  LayoutProof proof;
  if (auto failure = CheckEnds(index, layout)) proof.failures.push_back(std::move(*failure));
  ProofBudget left(budget);
  // Each speed first tries the exact sweep with its share of the budget, and only where that is
  // not enough the one that merges states, which costs far less but may fail to prove.
  const std::size_t share = budget / std::max<std::size_t>(1, player.speeds.size());
  for (float speed : player.speeds) {
    const SpeedSweep sweep(layout, speed, player.reachPerFrame);
    ProofBudget exact(std::min(share, left.left()));
    SweepResult result = sweep.Sweep(exact, false);
    left.Spend(std::min(share, left.left()) - exact.left());
    if (result.verdict == SweepResult::Verdict::kTooManyStates) result = sweep.Sweep(left, true);
    if (result.verdict == SweepResult::Verdict::kTooManyStates) {
      proof.failures.push_back(
          DescribeTooIntricate(index, layout, speed, budget < kMaxLayoutProofStates));
      break;  // the budget is spent: the other speeds cannot be proven either
    }
    if (result.verdict == SweepResult::Verdict::kBlocked)
      proof.failures.push_back(DescribeBlockedDraw(index, layout, speed, sweep, result));
  }
  proof.statesFollowed = budget - left.left();
  return proof;
}

std::vector<PassFailure> CheckPassable(const TileSet& tiles, const PlayerModel& player,
                                       std::size_t fileBudget) {
  std::vector<PassFailure> failures;
  for (std::size_t i = 0; i < tiles.layouts.size(); ++i) {
    const std::size_t budget = std::min(fileBudget, kMaxLayoutProofStates);
    LayoutProof proof = CheckLayout(static_cast<int>(i), tiles.layouts[i], player, budget);
    fileBudget -= proof.statesFollowed;
    const bool fileBudgetSpent = !proof.failures.empty() &&
                                 proof.failures.back().kind == PassFailure::Kind::kTooIntricate &&
                                 budget < kMaxLayoutProofStates;
    failures.insert(failures.end(), std::make_move_iterator(proof.failures.begin()),
                    std::make_move_iterator(proof.failures.end()));
    if (fileBudgetSpent) break;  // the layouts after it are not proven either
  }
  return failures;
}

}  // namespace tw::content
