#pragma once
// The game's colours and shared materials.
#include "platform/engine.h"

namespace tw::scenes {

// How strongly a gate's track shows through on the road.
inline constexpr float kGateTrackAlpha = 0.4f;

struct Palette {
  MaterialPtr ball, road, startRoad, obstacle, gate, diamond, magnet, multiplier, boost, glass;
  MaterialPtr sky, shadow, graceRing;
  MaterialPtr gateTrack;  // the strip a sliding gate slides over, marked on the road
};

// Materials for one scene load; copies of tile templates share them.
Palette MakePalette();

}  // namespace tw::scenes
