#pragma once
// The game's colours and shared materials.
#include "platform/engine.h"

namespace tw::scenes {

struct Palette {
  MaterialPtr ball, road, startRoad, obstacle, gate, diamond, magnet, multiplier, boost, glass;
  MaterialPtr sky, shadow, graceRing;
};

// Materials for one scene load; copies of tile templates share them.
Palette MakePalette();

}  // namespace tw::scenes
