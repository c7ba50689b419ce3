#pragma once
// The objects of a scene under construction, for the builders of each subsystem's panels: the
// builders get what they need from here and hand back what they make.
#include "scenes/palette.h"
#include "scenes/ui.h"

namespace tw {
class mechanics;
class PlayerMovement;
class collide;
class PowerUpManager;
class Respawn;
class ad_manager;
class IAR;
class ShareMyScore;
}  // namespace tw

namespace tw::scenes {

// The services' components of a scene: ads, the review prompt and sharing.
struct SceneServices {
  ad_manager* ads = nullptr;
  IAR* review = nullptr;
  ShareMyScore* share = nullptr;
};

// Where the results panel keeps room for the buttons of the other subsystems.
struct ResultsRows {
  Rect doubling, share, shareText, achievements, shop;
};

struct GameObjects {
  Palette palette;
  GameObject* manager = nullptr;  // holds the run's controllers
  GameObject* ball = nullptr;
  GameObject* trail = nullptr;
  GameObject* startRoad = nullptr;  // the plain road the run starts on
  GameObject* sky = nullptr;
  Layers layers;  // the roots of every widget
  GameObject* resultsPanel = nullptr;
  GameObject* continuePanel = nullptr;
  ResultsRows results;
  Button* continueAd = nullptr;  // wired to the ads once they are built
  SceneServices services;
  mechanics* controller = nullptr;
  PlayerMovement* movement = nullptr;
  collide* contacts = nullptr;
  PowerUpManager* powerUps = nullptr;
  Respawn* revive = nullptr;
};

// The main menu: its screen's objects that the shop recolours, and where each subsystem's
// buttons go on the screen (the scene lays the screen out; the builders fill it).
struct MenuObjects {
  Layers layers;
  mechanics* controller = nullptr;
  SceneServices services;
  GameObject* ball = nullptr;
  GameObject* road = nullptr;
  GameObject* sky = nullptr;
  Rect shop{}, reward{}, freeDiamonds{}, settings{}, moreGames{}, achievements{};
};

}  // namespace tw::scenes
