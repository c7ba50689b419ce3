// One frame's flush of the preference store: four changed keys written to a real file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/engine/sqlite_prefs.h"

namespace {

namespace fs = std::filesystem;

void BM_FlushFrameOfFourKeys(benchmark::State& state) {
  std::string folder = (fs::temp_directory_path() / "tw-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  {
    tw::SqlitePrefStore store(fs::path(folder) / "prefs.db", {{"diamonds", tw::PrefType::Int},
                                                              {"bestScore", tw::PrefType::Int},
                                                              {"volume", tw::PrefType::Float},
                                                              {"distance", tw::PrefType::Float}});
    // A store that already holds a game's worth of keys.
    for (int n = 0; n < 60; ++n) store.SetInt("shopItem" + std::to_string(n), n);
    store.Flush();

    int frame = 0;
    for (auto _ : state) {
      ++frame;
      store.SetInt("diamonds", frame);
      store.SetInt("bestScore", frame * 3);
      store.SetFloat("volume", frame * 0.001f);
      store.SetFloat("distance", frame * 0.25f);
      store.Flush();
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_FlushFrameOfFourKeys)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
