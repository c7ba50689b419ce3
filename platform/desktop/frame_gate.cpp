#include "platform/desktop/frame_gate.h"

#include <algorithm>

namespace tw::desktop {

void FrameGate::Frame(Engine& engine, float dt) {
  using Cause = sdk::AppLifecycle::Cause;
  if (window_.minimised())
    lifecycle_.EnterBackground(Cause::Minimised);
  else
    lifecycle_.ReturnToForeground(Cause::Minimised);

  if (lifecycle_.inBackground()) {
    window_.HoldGameInput(true);
    lifecycle_.RunBackgroundTasks(dt);
    if (!window_.minimised()) window_.Draw(engine);  // the ad's screen, over the still game
    wasInBackground_ = true;
    return;
  }
  if (wasInBackground_) {
    dt = std::min(dt, NormalFrame(engine));
    wasInBackground_ = false;
  }
  engine.Frame(dt);
  // A full-screen ad opened during this frame: from the next press on, keys reach nothing.
  window_.HoldGameInput(lifecycle_.inBackground());
}

int FrameGate::FrameRate(const Engine& engine) const {
  return lifecycle_.inBackground() ? kBackgroundFrameRate : engine.targetFrameRate;
}

float FrameGate::NormalFrame(const Engine& engine) {
  return 1.0f / static_cast<float>(engine.targetFrameRate > 0 ? engine.targetFrameRate : 60);
}

}  // namespace tw::desktop
