#pragma once
// Makes the ball go: forward along z at a speed chosen from the distance, sideways with the
// steering slider, and the physical switches of the boost and the grace period.
#include "platform/engine.h"

namespace tw {

class PlayerMovement : public ComponentBase<PlayerMovement> {
 public:
  static constexpr float kBoostSpeed = 120;
  static constexpr float kGraceSeconds = 2.7f;

  RigidBody* player = nullptr;  // the ball's body, taken from the run controller
  GameObject* Trail = nullptr;  // moved along with the ball every step
  GameObject* SpeedLines = nullptr;
  GameObject* TakeCTRL = nullptr;  // the take-control hint, shown during the grace period
  float Speed = 37;
  bool isBoosted = false;
  Slider* move = nullptr;  // the steering slider: its value is the ball's x
  GameObject* trail = nullptr;
  GameObject* ball = nullptr;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  void ctrl();
  // While the ball lies crashed the finger cannot move the slider, so a continued ball comes
  // back where it crashed and the slider still shows where the ball is.
  void HoldSteering(bool held);
  void BoostOn();
  void BoostOff();
  void Respawn();
  Routine SlowDown();
};

// The speed for distance d (z / 10), or `current` where no band covers d. Bounds are strict.
float SpeedForDistance(float d, float current);

// A simpler mover with the same steering: a fixed step per frame, no bands, no boost.
class Level1 : public ComponentBase<Level1> {
 public:
  RigidBody* player = nullptr;
  GameObject* Trail = nullptr;
  float Speed = 0.7f;  // world units per frame
  Slider* move = nullptr;
  GameObject* trail = nullptr;
  GameObject* ball = nullptr;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(GameObject& other) override;
  void ctrl();
};

}  // namespace tw
