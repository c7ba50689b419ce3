#pragma once
// The objects of a "Game" scene under construction, for the builders of each subsystem's panels.
#include "scenes/palette.h"
#include "scenes/ui.h"

namespace tw {
class mechanics;
class PlayerMovement;
class collide;
class PowerUpManager;
class Respawn;
}  // namespace tw

namespace tw::scenes {

struct GameObjects {
  Palette palette;
  GameObject* manager = nullptr;  // holds the run's controllers
  GameObject* ball = nullptr;
  GameObject* trail = nullptr;
  Layers layers;  // the roots of every widget
  GameObject* resultsPanel = nullptr;
  GameObject* continuePanel = nullptr;
  mechanics* controller = nullptr;
  PlayerMovement* movement = nullptr;
  collide* contacts = nullptr;
  PowerUpManager* powerUps = nullptr;
  Respawn* revive = nullptr;
};

}  // namespace tw::scenes
