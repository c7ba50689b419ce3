#pragma once
// What the benchmark programs share: percentiles of per-frame times and the resident memory.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session.h"
#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/sqlite_prefs.h"
#include "platform/services.h"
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

// A folder of its own under the system's temporary folder, removed with everything in it.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "tw-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    path = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

// Where the rig keeps the game's preferences: in memory, or in the game's SQLite store in a
// temporary folder, which pays for a real commit in every frame that changes a key.
enum class RigStore { kMemory, kSqliteFile };

// A change to the shipped tiles before the scene is built from them.
using TileEdit = std::function<void(content::TileSet&)>;

// The "Game" scene with the shipped tiles (or a change of them) and no outside services, loaded
// with the generator seeded so that every benchmark run sees the same road.
struct GameRig {
  std::unique_ptr<TempFolder> folder;
  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  std::unique_ptr<PrefStore> prefs;
  Services services{};
  Engine engine;

  explicit GameRig(RigStore store = RigStore::kMemory, const TileEdit& edit = {})
      : folder(store == RigStore::kSqliteFile ? std::make_unique<TempFolder>() : nullptr),
        prefs(MakeStore(folder)),
        engine(*prefs, services) {
    if (edit) edit(tiles);
    scenes::RegisterScenes(engine, tiles);
    engine.Seed(1);
    engine.LoadSceneNow(names::kGameScene);
  }

 private:
  static std::unique_ptr<PrefStore> MakeStore(const std::unique_ptr<TempFolder>& folder) {
    if (!folder) return std::make_unique<MemoryPrefStore>();
    return std::make_unique<SqlitePrefStore>(folder->path / "prefs.db", app::StoreCatalogue());
  }
};

}  // namespace tw::bench
