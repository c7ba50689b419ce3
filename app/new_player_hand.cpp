#include "app/new_player_hand.h"

#include <algorithm>
#include <cmath>

#include "content/tile_layout.h"

namespace tw::app {

namespace {
constexpr float kMargin = 0.1f;  // kept clear on top of the ball's radius and the wobble
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

NewPlayerHand::NewPlayerHand(const content::NewPlayerSettings& settings, unsigned seed)
    : settings_(settings), random_(seed) {}

void NewPlayerHand::Reset(float ballX) {
  std::uniform_real_distribution<float> phase(0, static_cast<float>(kTwoPi));
  phase1_ = phase(random_);
  phase2_ = phase(random_);
  seenBefore_.clear();
  aim_ = hand_ = ballX;
}

std::vector<NewPlayerHand::Seen> NewPlayerHand::Read(const RoadAhead& road) const {
  std::vector<Seen> seen;
  for (const Hazard& h : road.hazards) {
    if (h.maxZ < road.ballZ || h.minZ > road.ballZ + settings_.attentionDistance) continue;
    const bool wholeTrack = h.slides && h.trackShown;
    const float lo = wholeTrack ? h.lowX : h.centerX, hi = wholeTrack ? h.highX : h.centerX;
    seen.push_back({lo - h.halfWidth, hi + h.halfWidth, h.minZ, h.maxZ});
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.minZ < b.minZ; });
  return seen;
}

// The rows ahead, nearest first, each with the lines it leaves open. The player keeps to a line
// open through as many of the coming rows as there is one for, and aims for the middle of the
// nearest such gap once the present aim is blocked.
float NewPlayerHand::Aim(const std::vector<Seen>& seen, float ballZ, float speed) const {
  const float clearance = content::kBallRadius + settings_.wobble + kMargin;
  using Lines = std::vector<std::pair<float, float>>;
  Lines open{{content::kSteerMin, content::kSteerMax}};
  float aim = aim_;
  // Every line kept lies open through the nearest row too: the finger must get there first.
  float reach = -1;
  for (size_t i = 0; i < seen.size();) {
    if (seen[i].maxZ + content::kBallRadius < ballZ) {
      ++i;
      continue;
    }
    // The row: this hazard and everything that overlaps it along the road.
    Lines blocked;
    float rowEnd = seen[i].maxZ;
    size_t next = i;
    for (; next < seen.size() && seen[next].minZ <= rowEnd + 2 * content::kBallRadius; ++next) {
      rowEnd = std::max(rowEnd, seen[next].maxZ);
      blocked.push_back({seen[next].lo - clearance, seen[next].hi + clearance});
    }
    if (reach < 0) reach = settings_.dragSpeed * std::max(0.0f, seen[i].minZ - ballZ) / speed;
    i = next;
    std::sort(blocked.begin(), blocked.end());
    Lines stillOpen;
    for (const auto& [lo, hi] : open) {
      float from = lo;
      for (const auto& [blo, bhi] : blocked) {
        if (bhi < from || blo > hi) continue;
        if (blo > from) stillOpen.push_back({from, blo});
        from = std::max(from, bhi);
      }
      if (from < hi) stillOpen.push_back({from, hi});
    }
    std::erase_if(stillOpen, [&](const auto& line) {
      return line.first > hand_ + reach || line.second < hand_ - reach;
    });
    if (stillOpen.empty()) break;  // no one line through this row too: it waits its turn
    open = stillOpen;
    const bool clear = std::any_of(open.begin(), open.end(), [&](const auto& line) {
      return aim >= line.first && aim <= line.second;
    });
    if (clear) continue;
    float bestDistance = 1e9f;
    for (const auto& [lo, hi] : open) {
      const float middle = (lo + hi) / 2;
      const float distance = hand_ < lo ? lo - hand_ : hand_ - hi;
      if (distance < bestDistance) {
        bestDistance = distance;
        aim = middle;
      }
    }
  }
  return aim;
}

float NewPlayerHand::Wobble(double now) const {
  return settings_.wobble * static_cast<float>(0.6 * std::sin(kTwoPi * 0.7 * now + phase1_) +
                                               0.4 * std::sin(kTwoPi * 1.9 * now + phase2_));
}

float NewPlayerHand::NextX(const RoadAhead& road, double now) {
  seenBefore_.push_back(Read(road));
  const size_t delayFrames =
      static_cast<size_t>(std::lround(settings_.reactionSeconds / road.frameSeconds));
  if (seenBefore_.size() > delayFrames + 1) seenBefore_.pop_front();
  // What reaches the hand now is what was seen a reaction time ago.
  if (seenBefore_.size() == delayFrames + 1)
    aim_ = Aim(seenBefore_.front(), road.ballZ, road.stepZ / road.frameSeconds);
  const float step = settings_.dragSpeed * road.frameSeconds;
  hand_ += std::clamp(aim_ - hand_, -step, step);
  return std::clamp(hand_ + Wobble(now), content::kSteerMin, content::kSteerMax);
}

}  // namespace tw::app
