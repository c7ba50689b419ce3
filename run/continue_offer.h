#pragma once
// The one continue of a run: 200 diamonds or a rewarded ad revive the crashed ball.
#include "platform/engine.h"

namespace tw {

class Respawn : public ComponentBase<Respawn> {
 public:
  static constexpr int kPrice = 200;

  GameObject* player = nullptr;       // the ball
  GameObject* continueads = nullptr;  // the continue panel

  void Start() override;
  void cont();
  void RespawnAds();
  void Cont200();
  // The panel's decline control: hides the offer and ends the run.
  void Decline();
};

}  // namespace tw
