#pragma once
// The game's two scenes, "Main Menu" and "Game", registered with the engine by name.
#include "content/tile_layout.h"
#include "platform/engine/engine.h"

namespace tw::scenes {

// The tile layouts must outlive the engine's use of the scenes.
void RegisterScenes(Engine& engine, const content::TileSet& tiles);

void BuildGameScene(Engine& engine, const content::TileSet& tiles);
void BuildMainMenuScene(Engine& engine);

}  // namespace tw::scenes
