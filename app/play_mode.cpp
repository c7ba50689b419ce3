// `tarnwick` without a subcommand, and scripts played with --window: the game in its window.
#include <chrono>
#include <iostream>

#include "app/game_app.h"
#include "app/session.h"
#include "replay/recording.h"

#ifdef TW_HAVE_WINDOW
#include "common/game_names.h"
#endif

namespace tw::app {

#ifndef TW_HAVE_WINDOW
int RunPlay(const Options&) {
  std::cerr << "error: this build has no window (configure with TW_BUILD_WINDOW=ON)\n";
  return 2;
}
#else

// The first frame is on the screen before the content's passability proof: the proof is a part
// of the start the player would otherwise wait through. It runs before the next frame takes any
// input, so no run begins before it, and content it refuses ends the game with its lines, as a
// refusal before the window opens does.
int RunPlay(const Options& options) {
  return WithSessionProvingContentLater(options, SessionKind::Play, [](OpenSession& open) {
    Session& s = open.session();
    s.engine.LoadSceneNow(names::kMainMenuScene);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool proven = false;
    while (s.window->Poll(s.engine)) {
      auto now = Clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      // Whole microseconds: a recorded frame's length then takes two bytes, not four.
      s.window->Frame(s.engine, replay::RoundToMicroseconds(std::min(dt, 0.1f)));
      if (!proven) {
        if (auto refusal = open.ProveContent()) {
          std::cerr << *refusal;
          return 2;
        }
        proven = true;
      }
      s.window->Pace(s.engine);
    }
    return 0;
  });
}
#endif

}  // namespace tw::app
