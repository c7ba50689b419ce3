#pragma once
// Proves that every tile layout leaves the ball a way through.
//
// For every layout, every speed the ball can roll at, every way the tile can come into play
// (which cube of each cube set is hidden, where each gate is in its motion) and every x the ball
// can enter at, some steering within the player's reach per frame gets the ball to the tile's
// end without touching anything tagged "Enemy".
//
// The proof's cost is bounded, so that any file within the loader's limits is proven or refused
// in well under a second: it refuses a layout that needs more than kMaxLayoutProofStates states,
// and stops at the layout where a file's layouts together need more than kMaxFileProofStates.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "content/tile_layout.h"

namespace tw::content {

// The ball's speed bands in units per second, from the start speed up to the boost speed. Must
// match the speed table of the run.
inline constexpr std::array<float, 8> kBallSpeeds = {37, 49, 56, 62, 67, 74, 80, kMaxSpeed};

// How many states the proof follows before it gives up. A state is one combination of the draws
// of the cube sets and gates in play, at one frame; it counts one more for each of them in play,
// and comparing four states with others counts one. The shipped layouts need up to 15,000 each;
// cube sets and gates that overlap along the road multiply the states (three overlapping cube sets:
// 27 draws at once), those one after another only add up.
inline constexpr std::size_t kMaxLayoutProofStates = 4'000'000;  // one layout, over all speeds
inline constexpr std::size_t kMaxFileProofStates = 8'000'000;    // all layouts of a file

// The player the proof is made for: the speeds to prove at and how far the ball can be steered
// sideways in one frame (at most the width of a grown box, 1, for the proof to hold).
struct PlayerModel {
  std::vector<float> speeds;
  float reachPerFrame = kSidewaysReachPerFrame;
};

// A practised player at every speed of the run.
PlayerModel SkilledPlayer();

// One way a layout can be drawn and entered with no way through.
struct PassFailure {
  enum class Kind {
    kNoWayThrough,  // the draw and the entries below leave no way through
    kNearTileEnd,   // a box reaches past the tile's start or end
    kTooIntricate,  // the proof needed more states than it may follow
  };
  Kind kind = Kind::kNoWayThrough;
  int layoutIndex = 0;
  std::string layoutName;
  float speed = 0;                // units per second
  std::vector<int> hiddenCubes;   // per cube set: which of its first three cubes is hidden
  std::vector<float> gatePhases;  // per gate: seconds it had been sliding when the ball came
                                  // onto the tile; negative means it starts that much later
  float entryMinX = 0;            // the entries from which every path is blocked
  float entryMaxX = 0;
  float blockedZ = 0;   // where the last path from entryMinX..entryMaxX ends
  std::string message;  // all of the above in one line
};

// What the proof found for one layout.
struct LayoutProof {
  std::vector<PassFailure> failures;  // empty when the layout is passable for that player
  std::size_t statesFollowed = 0;     // over all speeds; at most the budget
};

// Proves one layout with at most `budget` states. `index` and the layout's name only go into
// the failures' messages.
LayoutProof CheckLayout(int index, const TileLayout& layout, const PlayerModel& player,
                        std::size_t budget = kMaxLayoutProofStates);

// Empty when every layout is passable. The proof stops at the layout where the file's layouts
// together need more than `fileBudget` states.
std::vector<PassFailure> CheckPassable(const TileSet& tiles,
                                       const PlayerModel& player = SkilledPlayer(),
                                       std::size_t fileBudget = kMaxFileProofStates);

}  // namespace tw::content
