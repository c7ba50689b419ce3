#pragma once
// A checksum of how a run went: after every frame, the game time, the fixed-step remainder, the
// random draws so far and every dynamic body's place and velocity go into it. The outside services'
// own objects (an ad's page) move nothing, so a session and its replay agree on it while they play
// the same run, and a change in any frame shows at the next checkpoint.
#include <cstdint>

#include "platform/engine/engine.h"

namespace tw::replay {

class RunChecksum {
 public:
  // Adds the state at the end of a frame.
  void AddFrame(Engine& engine);
  uint32_t value() const { return hash_; }

 private:
  uint32_t hash_ = 2166136261u;
};

}  // namespace tw::replay
