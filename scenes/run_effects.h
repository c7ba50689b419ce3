#pragma once
// What the run shows on top of its rules: effects that watch the game's state and never change
// it.
#include "platform/engine.h"

namespace tw::scenes {

// A soft dark spot on the road under the ball, a little towards where the sun throws it; shown
// while the ball is.
class GroundShadow : public ComponentBase<GroundShadow> {
 public:
  GameObject* ball = nullptr;
  float roadHeight = 0;
  void Update() override;
};

}  // namespace tw::scenes
