// The passability proof on the hardest layouts within the loader's limits (cube sets and gates
// that overlap along the road), one layout each and a whole file of them: each must be proven
// or refused well within two seconds. The counters give the states the proof followed and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "content/passability.h"
#include "content/tile_loader.h"
#include "tests/content/hard_layouts.h"

namespace tw {
namespace {

using namespace content::testing;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ProveLayout(benchmark::State& state, const content::TileLayout& layout) {
  std::size_t states = 0;
  for (auto _ : state) {
    const content::LayoutProof proof = content::CheckLayout(0, layout, content::SkilledPlayer());
    states = proof.statesFollowed;
    benchmark::DoNotOptimize(proof.failures.data());
  }
  state.counters["states"] = static_cast<double>(states);
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

void ProveFile(benchmark::State& state, const content::TileSet& tiles) {
  for (auto _ : state) {
    const std::vector<content::PassFailure> failures = content::CheckPassable(tiles);
    benchmark::DoNotOptimize(failures.data());
  }
  state.counters["layouts"] = static_cast<double>(tiles.layouts.size());
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

BENCHMARK_CAPTURE(ProveFile, shipped, content::LoadTileSet(content::DefaultTilesFile()))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, cube_sets_14_overlapping, OverlappingCubeSets(14, 2))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, cube_sets_333_stacked, OverlappingCubeSets(333, 0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, cube_sets_333_in_a_chain, OverlappingCubeSets(333, kMaxSpread))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, gates_5_overlapping, OverlappingGates(5, 1.5f))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, gates_5_one_after_another, OverlappingGates(5, kMaxSpread))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, gates_1000_in_a_chain, OverlappingGates(1000, kMaxSpread))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveLayout, cube_sets_and_gates, CubeSetsAndGates(kMaxSpread))
    ->Unit(benchmark::kMillisecond);
// Whole files at the limits: as many layouts as a file may hold, each as hard as above.
BENCHMARK_CAPTURE(ProveFile, file_of_gates_5_overlapping, FileOf(OverlappingGates(5, 1.5f)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveFile, file_of_cube_sets_14_overlapping, FileOf(OverlappingCubeSets(14, 2)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProveFile, file_of_gates_5_one_after_another,
                  FileOf(OverlappingGates(5, kMaxSpread)))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw
