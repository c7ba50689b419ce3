#pragma once
// Rewarded ads, the doubling offer, score sharing and the review prompt in the two scenes.
#include <functional>

#include "scenes/game_objects.h"

namespace tw::scenes {

// The "Game" scene: the services' object, the results panel's doubling and share buttons, and
// the doubling offer's panel.
SceneServices BuildServicesPanels(Engine& e, GameObjects& g);
// The "Main Menu": the services' object and the 100-diamond ad button.
SceneServices BuildMainMenuServices(Engine& e, const MenuObjects& menu);

// What the scenes' ad buttons do: show the loaded rewarded ad, if there is one.
std::function<void()> WatchAd(const SceneServices& services);

}  // namespace tw::scenes
