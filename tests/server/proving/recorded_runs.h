#pragma once
// Runs played headless by the game's bot and recorded as the game records them, for the
// proving tests: each gives the score the game reported and the recording that went with it.
#include <cstdint>
#include <vector>

namespace tw::server::testing {

struct RecordedScore {
  long long score = 0;
  std::vector<uint8_t> recording;
};

// A first run after a fresh install with the generator's `seed`; the bot steers into the next
// obstacle from frame `rollFrames` on, so the run is short.
RecordedScore PlayRecordedRun(unsigned seed, int rollFrames);

}  // namespace tw::server::testing
