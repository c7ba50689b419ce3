// Proving runs by replay: recordings proven per second on one core for runs of 30 s, 2 min and
// 10 min of play (the bot plays them, recorded as a player's would be), and the size of a
// recording per minute of play. Goals: a 2-minute run proven in 0.3 s at most, a recording of
// 20 KB per minute at most. Times are the prover's CPU time (the machine may be shared).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "achievements/gpgs_ids.h"
#include "app/autoplay_bot.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/base64.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/log.h"
#include "platform/services.h"
#include "replay/prover.h"
#include "replay/recorder.h"
#include "scenes/scenes.h"
#include "server/proving/proof_intake.h"
#include "server/proving/proof_worker.h"
#include "server/proving/sqlite_proof_queue.h"
#include "server/server_log.h"
#include "server/storage/sqlite_store.h"

namespace {

using namespace tw;

const content::TileSet& Tiles() {
  static const content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  return tiles;
}

// One run the bot plays for `seconds` before it lets the ball crash, recorded.
const std::vector<uint8_t>& RecordedRun(int seconds) {
  static std::map<int, std::vector<uint8_t>> runs;
  if (auto it = runs.find(seconds); it != runs.end()) return it->second;
  struct : LogSink {
    void Write(bool, const std::string&) override {}
  } silence;
  log::ThreadSinkScope quiet(&silence);
  MemoryPrefStore store;
  Services services;
  Engine engine(store, services);
  std::optional<replay::Recording> done;
  replay::Recorder recorder(engine, replay::HashOfContent(Tiles()), PlatformKind::Other,
                            [&done](const replay::Recording& r) { done = r; });
  scenes::RegisterScenes(engine, Tiles());
  engine.Seed(static_cast<unsigned>(seconds));
  store.SetInt(keys::kFirstPlay, 1);
  store.SetInt(keys::kMoney, 1000);
  engine.LoadSceneNow(names::kMainMenuScene);
  engine.Frame(Engine::kFixedStep);
  engine.LoadScene(names::kGameScene);
  engine.Frame(Engine::kFixedStep);
  app::AutoplayBot bot(engine);
  bot.StartRun();
  const long long giveUpAt = static_cast<long long>(seconds) * 100;
  for (long long frame = 0; frame < giveUpAt * 2 && !bot.Act(); ++frame) {
    if (frame == giveUpAt) bot.GiveUp("long enough");
    engine.Frame(Engine::kFixedStep);
  }
  engine.LoadSceneNow(names::kMainMenuScene);
  recorder.FinishSession();
  return runs[seconds] = replay::Encode(*done);
}

double MinutesOf(const std::vector<uint8_t>& file) {
  double minutes = 0;
  for (float f : replay::Decode(file).frames) minutes += f / 60.0;
  return minutes;
}

void BM_ProveRun(benchmark::State& state) {
  const std::vector<uint8_t>& file = RecordedRun(static_cast<int>(state.range(0)));
  replay::ContentLibrary contents;
  contents.Add(Tiles());
  for (auto _ : state) {
    replay::Proof proof = replay::Prove(file, contents);
    if (!proof.proven) state.SkipWithError(("refused: " + proof.reason).c_str());
    benchmark::DoNotOptimize(proof);
  }
  const double minutes = MinutesOf(file);
  state.SetItemsProcessed(state.iterations());  // proofs per second on this one core
  state.counters["played_min"] = minutes;
  state.counters["KB_per_min"] = static_cast<double>(file.size()) / 1024.0 / minutes;
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ProveRun)->Arg(30)->Arg(120)->Arg(600)->Unit(benchmark::kMillisecond);

// A 30-s run's score through the games server's proving on SQLite: the report's checks, the
// queue (synced), the worker's replay, the listing and the settling, without HTTP. What it
// costs over BM_ProveRun/30 is the queue's and the store's share.
void BM_ScoreProvedOnTheServer(benchmark::State& state) {
  namespace fs = std::filesystem;
  using namespace tw::server;
  const std::vector<uint8_t>& file = RecordedRun(30);
  const int score = replay::Decode(file).score;
  const fs::path folder =
      fs::temp_directory_path() / ("tw-proving-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  SetLogSink([](const std::string&) {});
  {
    SqliteStore store(folder);
    SqliteProofQueue queue(folder);
    ProvingRules rules = LoadProvingRules({});
    ProofIntake intake(store, queue, rules);
    ProofWorker worker(store, queue, rules);
    int players = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const std::string id = std::to_string(1'000'000'000'000'000 + ++players);
      store.AddPlayer({id, "bench", ""}, "secret " + id);
      state.ResumeTiming();
      ScoreReport report{GPGSIds::leaderboard_tarnwick__high_score, id, score, ScoreState::Listed};
      intake.Submit(report, EncodeBase64(file));
      if (!worker.ProveNext(std::chrono::seconds(5)) || !store.RankOf(report.board, id))
        state.SkipWithError("the score was not proved");
    }
    state.SetItemsProcessed(state.iterations());
  }
  SetLogSink(nullptr);
  fs::remove_all(folder);
}
BENCHMARK(BM_ScoreProvedOnTheServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
