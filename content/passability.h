#pragma once
// Proves that every tile layout leaves the ball a way through.
//
// For every layout, every speed the ball can roll at, every way the tile can come into play
// (which cube of each cube set is hidden, where each gate is in its motion) and every x the ball
// can enter at, some steering within the player's reach per frame gets the ball to the tile's
// end without touching anything tagged "Enemy".
#include <array>
#include <string>
#include <vector>

#include "content/tile_layout.h"

namespace tw::content {

// The ball's speed bands in units per second, from the start speed up to the boost speed. Must
// match the speed table of the run.
inline constexpr std::array<float, 8> kBallSpeeds = {37, 49, 56, 62, 67, 74, 80, kMaxSpeed};

// One way a layout can be drawn and entered with no way through.
struct PassFailure {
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

// Empty when every layout is passable.
std::vector<PassFailure> CheckPassable(const TileSet& tiles);

}  // namespace tw::content
