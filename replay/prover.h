#pragma once
// Proves a recording: plays its run again headless, with the same engine and the content it
// names, under limits, and says whether the replay reaches exactly the score it claims.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "content/tile_layout.h"
#include "replay/recording.h"

namespace tw::replay {

// The contents a prover knows, by their hash.
class ContentLibrary {
 public:
  uint64_t Add(content::TileSet tiles);
  const content::TileSet* Find(uint64_t hash) const;

 private:
  std::map<uint64_t, content::TileSet> byHash_;
};

// The hash a recording names `tiles` by.
uint64_t HashOfContent(const content::TileSet& tiles);

struct ProofLimits {
  SizeLimits size;
  uint32_t maxFrames = 200'000;    // over half an hour at 100 frames a second
  double maxSeconds = 20;          // of the prover's own time
  size_t maxObjects = 100'000;     // live objects at once: what a replay may hold in memory
  uint64_t maxDraws = 50'000'000;  // random draws before the run (each is replayed to get there)
};

struct Proof {
  bool proven = false;
  std::optional<Refusal> refusal;
  std::string reason;  // why it was refused, for the log
  int claimedScore = 0;
  std::optional<int> reachedScore;
  uint32_t frames = 0;  // frames replayed
};

Proof Prove(std::span<const uint8_t> file, const ContentLibrary& contents,
            const ProofLimits& limits = {});

}  // namespace tw::replay
