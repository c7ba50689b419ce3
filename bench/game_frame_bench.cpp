// One frame of the "Game" scene with nothing drawn: the run's components, the pool laying tiles
// ahead of the ball and removing them behind it, and the physics step (bench/endless_run.h).
// Three roads: as shipped, with the magnet on all run long, and with twice the diamonds; the
// magnet's volume and the diamonds are trigger pairs, which a plain road has few of.
//
// The store is the game's SQLite file in a temporary folder, so frames that change a key (every
// diamond does) pay for their commit as the game's do.
//
// Every frame is timed on its own; the counters give the median, the mean, the 99th percentile
// and the slowest frame in microseconds, and the heap allocations: per frame on average, the
// share of frames with none, and how many frames that laid no tile allocated at all; and the
// medians of the frames that laid a tile and of those that committed to the store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_support.h"
#include "bench/endless_run.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/track.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

// The road as shipped (0), with the magnet on all run long (1), with twice the diamonds (2).
bench::RunSetup SetupOf(int64_t variant) {
  bench::RunSetup setup;
  setup.magnetAlwaysOn = variant == 1;
  setup.twiceTheDiamonds = variant == 2;
  return setup;
}

void BM_GameFrame(benchmark::State& state) {
  bench::EndlessRun run(SetupOf(state.range(0)));
  for (int i = 0; i < 500; ++i) run.Frame();  // past the start road, the first tiles behind
  std::vector<double> micros, tileMicros, commitMicros, quietMicros;
  micros.reserve(1 << 22);
  tileMicros.reserve(1 << 16);
  commitMicros.reserve(1 << 18);
  quietMicros.reserve(1 << 22);
  long allocations = 0, framesWithout = 0, tileFrames = 0, quietFramesAllocating = 0;
  long commitFrames = 0, quietUncommittedAllocating = 0;
  for (auto _ : state) {
    const float spawnZ = run.pool().spawnZ;
    const long long commits = run.store().commits();
    const long allocatedBefore = bench::allocations.load(std::memory_order_relaxed);
    auto begin = std::chrono::steady_clock::now();
    run.Frame();
    auto end = std::chrono::steady_clock::now();
    const long allocated = bench::allocations.load(std::memory_order_relaxed) - allocatedBefore;
    micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    const bool laidTile = run.pool().spawnZ != spawnZ;
    allocations += allocated;
    tileFrames += laidTile;
    (laidTile ? tileMicros : quietMicros).push_back(micros.back());
    framesWithout += allocated == 0;
    quietFramesAllocating += !laidTile && allocated > 0;
    // SQLite allocates inside its commit (this build leaves out its per-connection lookaside).
    const bool committed = run.store().commits() != commits;
    commitFrames += committed;
    if (committed && !laidTile) commitMicros.push_back(micros.back());
    quietUncommittedAllocating += !laidTile && !committed && allocated > 0;
  }
  const double frames = static_cast<double>(micros.size());
  double sum = 0;
  for (double m : micros) sum += m;
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["mean_us"] = sum / frames;
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["no_alloc_pct"] = 100.0 * static_cast<double>(framesWithout) / frames;
  state.counters["tile_frames"] = static_cast<double>(tileFrames);
  // A frame that lays a tile and removes one: what pooling the tiles would shorten.
  auto median = [](const std::vector<double>& v) { return v.empty() ? 0 : Percentile(v, 0.5); };
  state.counters["tile_frame_median_us"] = median(tileMicros);
  // The 99th percentile were laying a tile free: how much of the p99 the tiles make.
  state.counters["p99_without_tile_frames_us"] = Percentile(quietMicros, 0.99);
  // A frame that commits a changed key to the store and lays no tile.
  state.counters["commit_frame_median_us"] = median(commitMicros);
  state.counters["allocating_frames_without_tile"] = static_cast<double>(quietFramesAllocating);
  state.counters["commit_frames"] = static_cast<double>(commitFrames);
  state.counters["allocating_frames_without_tile_or_commit"] =
      static_cast<double>(quietUncommittedAllocating);
  state.counters["objects"] = static_cast<double>(run.engine().objectCount());
  state.counters["bodies"] = static_cast<double>(run.engine().physics().bodyCount());
  state.counters["tiles"] = static_cast<double>(run.pool().activeTiles.size());
  state.counters["ball_z"] = run.pool().Player->position().z;
}
BENCHMARK(BM_GameFrame)
    ->ArgName("road")  // 0 plain, 1 the magnet on, 2 twice the diamonds
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Repetitions(3);

}  // namespace
}  // namespace tw
