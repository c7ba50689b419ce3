#pragma once
// What the other subsystems do when a run ends: the run raises its moments (run/collide.h,
// run/mechanics.h) and knows nothing of who listens; this is where the listeners are connected,
// in the order the game over has always called them.
#include "platform/engine.h"

namespace tw {
class collide;
class mechanics;
}  // namespace tw

namespace tw::scenes {

// The run controller's final score and new best: the achievements' "exact 50" and the
// leaderboard. Both scenes carry a run controller.
void ConnectScoreKeeping(Engine& e, mechanics& controller);
// The end of the game over: the review prompt, the achievements' waiting badge, the upgrades.
void ConnectRunEnd(Engine& e, collide& contacts);

}  // namespace tw::scenes
