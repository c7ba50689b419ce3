// The steps of the game's start that come before its first frame and do not draw: reading and
// proving the tile set, its hash for the run's recording, and opening a store that holds a
// player's saves.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "content/content_proofs.h"
#include "content/tile_loader.h"
#include "platform/engine/sqlite_prefs.h"
#include "replay/prover.h"

namespace {

namespace fs = std::filesystem;

void BM_LoadTileSet(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tw::content::LoadTileSet(tw::content::DefaultTilesFile()));
}
BENCHMARK(BM_LoadTileSet)->Unit(benchmark::kMillisecond);

void BM_ProveTileSet(benchmark::State& state) {
  const auto tiles = tw::content::LoadTileSet(tw::content::DefaultTilesFile());
  for (auto _ : state) benchmark::DoNotOptimize(tw::content::ProofFailures(tiles));
}
BENCHMARK(BM_ProveTileSet)->Unit(benchmark::kMillisecond);

void BM_HashOfContent(benchmark::State& state) {
  const auto tiles = tw::content::LoadTileSet(tw::content::DefaultTilesFile());
  for (auto _ : state) benchmark::DoNotOptimize(tw::replay::HashOfContent(tiles));
}
BENCHMARK(BM_HashOfContent)->Unit(benchmark::kMillisecond);

void BM_OpenStoreWithSaves(benchmark::State& state) {
  std::string folder = (fs::temp_directory_path() / "tw-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const fs::path file = fs::path(folder) / "prefs.db";
  const tw::PrefCatalogue catalogue = {{"diamonds", tw::PrefType::Int}};
  {
    tw::SqlitePrefStore store(file, catalogue);
    for (int n = 0; n < 60; ++n) store.SetInt("shopItem" + std::to_string(n), n);
    store.Flush();
  }
  for (auto _ : state) {
    tw::SqlitePrefStore store(file, catalogue);
    benchmark::DoNotOptimize(store.GetInt("shopItem7"));
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_OpenStoreWithSaves)->Unit(benchmark::kMillisecond);

}  // namespace
