#pragma once
// The music controller: plays the music from the first scene that holds it for as long as the
// game runs, and keeps its volume equal to the settings slider and the stored "volume".
#include "platform/engine.h"

namespace tw {

class EnemySpawner : public ComponentBase<EnemySpawner> {
 public:
  static constexpr double kRestoreDelay = 1.0;

  AudioSource* mixer = nullptr;  // plays the music
  Slider* vol = nullptr;         // the volume slider of the scene on screen

  void Awake() override;
  void Start() override;
  void SetLevel();
  Routine WaitOne();

 private:
  // A later scene's copy hands its slider to the kept controller before it goes.
  void AdoptSlider(Slider* slider);
  Slider* LiveSlider() const;
};

}  // namespace tw
