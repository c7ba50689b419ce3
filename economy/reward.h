#pragma once
// The free reward: 100 diamonds, then five minutes of rest counted while its scene is open. The
// count is stored every frame, so it survives closing the game; time away does not count.
#include "common/number_text.h"
#include "platform/engine.h"

namespace tw {

class reward : public ComponentBase<reward> {
 public:
  static constexpr int kDiamonds = 100;
  static constexpr int kWaitSeconds = 300;
  static constexpr const char* kReadyText = "COLLECT : ";

  Button* rewardbtn = nullptr;  // disabled while the wait runs
  Text* time = nullptr;         // the countdown, or kReadyText
  float Seconds = 0;            // seconds counted since the last collection
  int Minutes = 0;              // whole seconds still to wait, despite the name
  bool IsActive = false;        // unused; kept with the two below as the component declares them
  int TotalSec = 10;
  int TotalMin = 5;

  void Awake() override;
  void Update() override;

  void GetReward();

 private:
  NumberText shown_;  // the countdown's text, made again only when a second has passed
};

}  // namespace tw
