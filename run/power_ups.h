#pragma once
// Power-up timers and effects: magnet, score multiplier and boost.
#include "platform/engine.h"

namespace tw {

class PowerUpManager : public ComponentBase<PowerUpManager> {
 public:
  static constexpr float kFinishedVolume = 0.27f;

  float MagnetTime = 0, MultiplierTime = 0, BoostTime = 0;     // full durations
  float MagnetTimer = 0, MultiplierTimer = 0, BoostTimer = 0;  // time left
  bool isMagnetOn = false, isMultiplierOn = false, isBoostOn = false;
  Slider* MagnetSlider = nullptr;
  Slider* MultiplierSlider = nullptr;
  Slider* BoostSlider = nullptr;
  GameObject* Magnet = nullptr;  // the magnet's effect object: tag "Magnet", a trigger volume
  GameObject* Boost = nullptr;   // the boost's effect object
  AudioSource* Src = nullptr;
  AudioClip PowerUpFinished{"PowerUpFinished"};

  void Start() override;
  void Update() override;

  void UpdateTimers();
  void ActivateMagnet();
  void ActivateMultiplier();
  void ActivateBoost();

 private:
  struct Timer {
    float& time;
    float& timer;
    bool& on;
    Slider* slider;
  };
  // Counts a running timer down; true on the frame it ends.
  bool CountDown(Timer t);
  void EndMagnet();
  void EndMultiplier();
  void EndBoost();
};

// Keeps the magnet's effect object on the ball.
class Magnet : public ComponentBase<Magnet> {
 public:
  GameObject* Player = nullptr;
  void Update() override;
};

// Keeps the boost's effect object on the ball.
class Boost : public ComponentBase<Boost> {
 public:
  GameObject* Player = nullptr;
  void Update() override;
};

// On every diamond: once the magnet's volume touches it, it flies to the magnet, faster and faster.
class Attract : public ComponentBase<Attract> {
 public:
  GameObject* collision = nullptr;
  bool moving = false;
  float speed = 120;
  float acceleration = 1.01f;  // per frame
  void OnTriggerEnter(GameObject& other) override;
  void Update() override;
  // A road holds hundreds of diamonds and nearly all lie still: only a pulled one is walked
  // each frame.
  unsigned Hooks() const override {
    return moving ? kUpdateHook | kTriggerEnterHook : kTriggerEnterHook;
  }
};

// Shows how far the three durations have been upgraded, on a fill-able image.
class PowerUpRadial : public ComponentBase<PowerUpRadial> {
 public:
  void SetProgressPower(int maxM, int maxB, int max2x);
};

}  // namespace tw
