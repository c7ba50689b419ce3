#pragma once
// How `tarnwick autoplay --player new` steers: a player in their first minute (the model of
// content/new_player.h). They see the road a reaction time late and only so far ahead, aim for
// the middle of the nearest gap of the first row in their way, and their finger moves the ball
// at the drag speed at most, with a slight wobble.
#include <deque>
#include <random>
#include <vector>

#include "app/autoplay_planner.h"
#include "content/new_player.h"

namespace tw::app {

class NewPlayerHand {
 public:
  NewPlayerHand(const content::NewPlayerSettings& settings, unsigned seed);

  // Forgets what was seen: a new run.
  void Reset(float ballX);
  // The slider's x for the coming frame, from the road as it is now.
  float NextX(const RoadAhead& road, double now);

 private:
  // A hazard as the player reads it: a gate whose track is marked is its whole track.
  struct Seen {
    float lo, hi, minZ, maxZ;
  };
  std::vector<Seen> Read(const RoadAhead& road) const;
  float Aim(const std::vector<Seen>& seen, float ballZ, float speed) const;
  float Wobble(double now) const;

  content::NewPlayerSettings settings_;
  std::mt19937 random_;
  float phase1_ = 0, phase2_ = 0;
  std::deque<std::vector<Seen>> seenBefore_;  // one per frame, oldest first
  float aim_ = 0;                             // where the player means the ball to be
  float hand_ = 0;                            // where the finger has got to
};

}  // namespace tw::app
