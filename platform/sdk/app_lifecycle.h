#pragma once
// Where the app stands with the system, as on a phone. A full-screen ad, or a minimised window,
// sends the app to the background; from then until it comes back the front end runs no game
// frames, so game time stands still, while callbacks still arrive on the main thread. The game's
// rules never see this: it is the platform that stops, not the game.
#include <functional>
#include <vector>

namespace tw::sdk {

class AppLifecycle {
 public:
  enum class Cause : unsigned { FullScreenAd = 1u, Minimised = 2u };

  void EnterBackground(Cause cause) {
    const bool wasInForeground = causes_ == 0;
    causes_ |= static_cast<unsigned>(cause);
    if (wasInForeground)
      for (const auto& hook : onBackground_) hook();
  }
  void ReturnToForeground(Cause cause) { causes_ &= ~static_cast<unsigned>(cause); }
  bool inBackground() const { return causes_ != 0; }

  // Called each time the app goes from the foreground to the background: a moment the player
  // does not feel, and maybe the last one (a phone may end a backgrounded app).
  void OnEnteringBackground(std::function<void()> hook) {
    onBackground_.push_back(std::move(hook));
  }

  // What keeps running while the game is stopped (the ad's own screen), given the real seconds
  // that passed. Tasks live as long as this object; they must check what they reach.
  void AddBackgroundTask(std::function<void(double seconds)> task) {
    tasks_.push_back(std::move(task));
  }
  void RunBackgroundTasks(double seconds) {
    for (const auto& task : tasks_) task(seconds);
  }

 private:
  unsigned causes_ = 0;
  std::vector<std::function<void(double)>> tasks_;
  std::vector<std::function<void()>> onBackground_;
};

}  // namespace tw::sdk
