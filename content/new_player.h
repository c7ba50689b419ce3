#pragma once
// A player in their first minute: they react a quarter of a second late, look a set distance
// down the road, their hand wobbles a little and their finger moves the ball only so fast. The
// autoplay's new-player bot plays like this, and the fairness proof asks every layout to let
// such a player through.
//
// The proof, for every layout, every draw of its cube sets, every speed band and every x the
// ball can come onto the tile at:
// - a sliding gate is its whole marked track, from one end of its slide to the other, since a
//   player who cannot yet time a gate keeps off its track;
// - the hazards fall into rows along the road, and between rows the ball may cross sideways at
//   most the drag speed times the time the player has: the gap between the rows, but never more
//   than what the player sees in time (the attention distance less the road rolled during the
//   reaction);
// - the player takes the nearest gap of a row as soon as they see the row, before they see what
//   comes after it: so every line they can be on at a row must lead on through the rest of the
//   tile, not just one;
// - every line keeps the ball's radius, the hand's wobble and a margin clear of every hazard.
#include <array>
#include <string>
#include <vector>

#include "content/tile_layout.h"

namespace tw::content {

struct NewPlayerSettings {
  float reactionSeconds = 0.25f;
  float attentionDistance = 40;  // units of road ahead of the ball the player reads
  float wobble = 0.15f;          // units either side of where the hand means to be
  float dragSpeed = 9;           // units per second the finger moves the ball at most
};

// The speed bands of an ordinary run, units per second: the boost's speed is left out, since a
// boosted ball smashes what it meets.
inline constexpr std::array<float, 7> kRunSpeeds = {37, 49, 56, 62, 67, 74, 80};

// What a new player needs to see in time of a hazard: the road they have to act on it, at
// `speed`.
float SeenInTime(const NewPlayerSettings& player, float speed);

// The widest x a gate covers as it slides, and its depth along the road.
struct GateTrack {
  float minX = 0, maxX = 0;
  float minZ = 0, maxZ = 0;
};
GateTrack TrackOf(const Gate& gate);

// One way a layout leaves a new player without a fair way through.
struct FairnessFailure {
  int layoutIndex = 0;
  std::string layoutName;
  float speed = 0;
  std::vector<int> hiddenCubes;  // per cube set: which of its first three cubes is hidden
  float entryX = 0;              // one x the ball can come onto the tile at
  float blockedZ = 0;            // the row that stops a line the player can take from there
  std::string message;           // all of the above in one line
};

// Empty when every layout is fair at every run speed.
std::vector<FairnessFailure> CheckFairForNewPlayer(const TileSet& tiles,
                                                   const NewPlayerSettings& player = {});

}  // namespace tw::content
