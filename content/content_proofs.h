#pragma once
// What every tile layout must be proven to be before the game plays it: passable for a practised
// player at every speed, and fair to a player in their first minute.
#include <string>
#include <vector>

#include "content/tile_layout.h"

namespace tw::content {

// One line per way a layout fails either proof, naming the layout, the draw and the place;
// empty when every layout passes both.
std::vector<std::string> ProofFailures(const TileSet& tiles);

}  // namespace tw::content
