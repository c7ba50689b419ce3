#pragma once
// What the benchmark programs share: percentiles of per-frame times and the resident memory.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "run/game_names.h"
#include "scenes/scenes.h"

namespace tw::bench {

// The value below which `fraction` of `values` lie (0.5 the median, 0.99 the p99).
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

// The resident set of this process, in bytes.
inline long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The "Game" scene with the shipped tiles, an in-memory store and no outside services, loaded
// with the generator seeded so that every benchmark run sees the same road.
struct GameRig {
  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};

  GameRig() {
    scenes::RegisterScenes(engine, tiles);
    engine.Seed(1);
    engine.LoadSceneNow(names::kGameScene);
  }
};

}  // namespace tw::bench
