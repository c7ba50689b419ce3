#pragma once
// What the run shows on top of its rules: effects that watch the game's state and never change
// it. They use no random numbers, so that a seeded run draws the same road with or without them.
#include <array>
#include <string>

#include "platform/engine.h"
#include "scenes/game_objects.h"

namespace tw {
class collide;
class PlayerMovement;
class PowerUpManager;
}  // namespace tw

namespace tw::scenes {

// A soft dark spot on the road under the ball, a little towards where the sun throws it; shown
// while the ball is.
class GroundShadow : public ComponentBase<GroundShadow> {
 public:
  GameObject* ball = nullptr;
  const MeshRenderer* ballLook = nullptr;  // on the ball: the spot shows while it does
  MeshRenderer* spot = nullptr;            // on this object
  float roadHeight = 0;
  void Update() override;
};

// The run's answers to what happens on the road: a burst and a rising "+1" for each diamond, a
// banner with a power-up's name and colour when one is picked up, a shake and a flash at a
// crash, a ring around the ball that shrinks through the grace period, and a wider view while
// the boost lasts.
class RunEffects : public ComponentBase<RunEffects> {
 public:
  static constexpr float kBannerSeconds = 1.4f;
  static constexpr float kShakeSeconds = 0.45f, kFlashSeconds = 0.3f;
  static constexpr float kBoostExtraFieldOfView = 12;
  static constexpr float kCountUpSeconds = 0.25f;

  struct PowerUpLook {
    std::string name;
    Color color;
  };

  // What is watched.
  GameObject* ball = nullptr;
  collide* contacts = nullptr;
  PlayerMovement* movement = nullptr;
  PowerUpManager* powerUps = nullptr;
  ParticleEffect* crashBlast = nullptr;
  // What is shown.
  Camera* camera = nullptr;
  ParticleEffect* diamondBurst = nullptr;
  FloatingTexts* plusOnes = nullptr;
  GameObject* graceRing = nullptr;
  Text* banner = nullptr;
  Image* bannerPlate = nullptr;
  std::array<PowerUpLook, 3> looks;  // magnet, multiplier, boost

  void Start() override;
  void Update() override;

 private:
  void WatchDiamonds();
  void WatchPowerUps();
  void WatchCrash();
  void ShowBanner(const PowerUpLook& look);
  void AnimateBanner(double now);
  void AnimateCamera(double now);
  void AnimateGraceRing(double now);

  int diamonds_ = 0, streak_ = 0;
  std::array<bool, 3> wasOn_{};
  std::array<float, 3> lastTimer_{};
  int blastPlays_ = 0;
  double crashAt_ = -1e9, bannerAt_ = -1e9, graceAt_ = -1e9;
  bool graceShown_ = false;
  Rect bannerRect_, plateRect_;
  Color bannerPlateColor_;
  float extraFieldOfView_ = 0;
};

// How many runs since the game started the player has steered in, kept across scene loads.
// Only in memory: it decides a hint, and the store keeps the game's progress alone.
class SteerHintMemory : public ComponentBase<SteerHintMemory> {
 public:
  int steeredRuns = 0;
};

// "DRAG TO STEER" with arrows that sway, on each of a player's first runs until the ball is
// first steered in that run, and no more once the player has steered in three runs. It hides
// while the ball cannot be steered (a crash, the options panel).
class SteerHint : public ComponentBase<SteerHint> {
 public:
  // The runs that may show it: a player past them has found the steering.
  static constexpr int kFirstRuns = 10;
  static constexpr int kSteeredRunsToLearn = 3;

  Slider* steering = nullptr;
  PlayerMovement* movement = nullptr;
  SteerHintMemory* memory = nullptr;
  GameObject* shown = nullptr;  // the hint's texts, under this object
  Text* leftArrow = nullptr;
  Text* rightArrow = nullptr;

  void Start() override;
  void Update() override;

 private:
  float startValue_ = 0;
  bool done_ = false;
  Rect leftRect_, rightRect_;
};

// The run's effects, the hint and the banner (in the HUD) of a "Game" scene under construction,
// once its ball, contacts, power-ups and HUD exist.
void BuildRunEffects(Engine& e, GameObjects& g,
                     const std::array<RunEffects::PowerUpLook, 3>& looks);

}  // namespace tw::scenes
