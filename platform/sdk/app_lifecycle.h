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

  void EnterBackground(Cause cause) { causes_ |= static_cast<unsigned>(cause); }
  void ReturnToForeground(Cause cause) { causes_ &= ~static_cast<unsigned>(cause); }
  bool inBackground() const { return causes_ != 0; }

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
};

}  // namespace tw::sdk
