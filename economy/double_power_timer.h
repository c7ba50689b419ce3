#pragma once
// The doubled power-up chance's countdown on its button of the upgrade panel. Only time with the
// "Game" scene open counts; the count is stored every frame, so it survives reloads and relaunches.
#include "common/number_text.h"
#include "platform/engine.h"

namespace tw {

class DoublePowerTimer : public ComponentBase<DoublePowerTimer> {
 public:
  static constexpr const char* kAvailableText = "ACTIVATE               250";

  Button* DoublePower_btn = nullptr;  // disabled while the doubled chance runs
  Text* time = nullptr;               // the button's text
  float Seconds = 0;                  // seconds counted since the purchase
  int MaxTime = 0;                    // how long the doubled chance lasts; the scene sets it
  int Minutes = 0;                    // whole seconds left, despite the name

  void Awake() override;
  void Update() override;

  void SetDoublePower();

 private:
  void End();
  NumberText shown_;  // the countdown's text, made again only when a second has passed
};

}  // namespace tw
