#pragma once
// The menus of the two scenes: settings (sound, volume, rating, links), more games, the
// promotion of Pollywend, the options panel of a run, and the music.
#include "scenes/game_objects.h"

namespace tw::scenes {

// The "Game" scene: the options panel (also on the back key) and the settings it opens.
void BuildGameMenuPanels(Engine& e, GameObjects& g);
// The "Main Menu": the settings, more-games and promotion panels and their buttons.
void BuildMainMenuPanels(Engine& e, const MenuObjects& menu);

}  // namespace tw::scenes
