#pragma once
#include <vector>

#include "content/tile_layout.h"
#include "scenes/palette.h"

namespace tw::scenes {

// Turns the tile layouts into template objects that the pool copies.
std::vector<GameObject*> BuildTileTemplates(Engine& e, const content::TileSet& tiles,
                                            const Palette& palette);

}  // namespace tw::scenes
