#pragma once
// The achievements' widgets and the games service's buttons in both scenes: the unlock pop-up,
// the achievements list, the statistics panel, the waiting-rewards badge and the progress bar,
// with the sign-in holder, the tracker and the games-service bridge they need.
#include "platform/engine.h"
#include "scenes/game_objects.h"

namespace tw::scenes {

// In a run: the buttons sit on the results panel, whose showing makes the tracker evaluate.
void BuildGameAchievements(Engine& e, GameObjects& g);
// On the menu: the buttons sit on the menu itself, and the list and statistics stay current.
void BuildMenuAchievements(Engine& e, const MenuObjects& menu);

}  // namespace tw::scenes
