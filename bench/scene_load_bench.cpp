// Loading the "Game" scene: building its objects and tile templates and waking them, which also
// tears down the copy loaded before. The second benchmark adds the first frame, whose start
// phase lays the first tiles of the road.
//
// Every load is timed on its own; the counters give the median, the 99th percentile and the
// slowest load in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/bench_support.h"
#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

void Report(benchmark::State& state, const std::vector<double>& millis, Engine& engine) {
  state.counters["median_ms"] = Percentile(millis, 0.5);
  state.counters["p99_ms"] = Percentile(millis, 0.99);
  state.counters["max_ms"] = *std::max_element(millis.begin(), millis.end());
  state.counters["objects"] = static_cast<double>(engine.objectCount());
}

template <class Load>
void TimeLoads(benchmark::State& state, Load load) {
  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  Services services{};
  Engine engine(prefs, services);
  scenes::RegisterScenes(engine, tiles);
  engine.LoadSceneNow(names::kGameScene);  // the first load has nothing to tear down
  engine.Frame(Engine::kFixedStep);
  std::vector<double> millis;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    load(engine);
    auto end = std::chrono::steady_clock::now();
    millis.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
  }
  Report(state, millis, engine);
}

void BM_LoadGameScene(benchmark::State& state) {
  TimeLoads(state, [](Engine& engine) { engine.LoadSceneNow(names::kGameScene); });
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_LoadGameSceneAndFirstFrame(benchmark::State& state) {
  TimeLoads(state, [](Engine& engine) {
    engine.LoadSceneNow(names::kGameScene);
    engine.Frame(Engine::kFixedStep);
  });
}
BENCHMARK(BM_LoadGameSceneAndFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
}  // namespace tw
