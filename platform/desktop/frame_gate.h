#pragma once
// The window's side of the app going to the background, as on a phone: while a full-screen ad
// is up or the window is minimised, no game frame runs and game time stands still. The ad stays
// on screen with its countdown running in real time, its callbacks arrive on this thread, and
// the first game frame back is one normal frame long, not a catch-up of the time away.
//
//   while (window.PollEvents(engine)) {
//     gate.Frame(engine, dt);                       // instead of engine.Frame(dt)
//     window.WaitForNextFrame(gate.FrameRate(engine));
//   }
#include "platform/desktop/window.h"
#include "platform/sdk/app_lifecycle.h"

namespace tw::desktop {

class FrameGate {
 public:
  // The loop's pace while nothing of the game runs: enough for the ad's countdown.
  static constexpr int kBackgroundFrameRate = 30;

  FrameGate(Window& window, sdk::AppLifecycle& lifecycle)
      : window_(window), lifecycle_(lifecycle) {}

  // One turn of the loop, after the window's events were handled: a game frame of `dt` seconds
  // in the foreground; in the background, only the background's tasks and the drawing.
  void Frame(Engine& engine, float dt);
  // The frames a second to pace the loop at.
  int FrameRate(const Engine& engine) const;
  bool inBackground() const { return lifecycle_.inBackground(); }

 private:
  // One frame of the game's own rate (a rate the game leaves open counts as 60 a second).
  static float NormalFrame(const Engine& engine);

  Window& window_;
  sdk::AppLifecycle& lifecycle_;
  bool wasInBackground_ = false;
};

}  // namespace tw::desktop
