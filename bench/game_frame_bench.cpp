// One frame of the "Game" scene with nothing drawn: the run's components, the pool laying tiles
// ahead of the ball and removing them behind it, and the physics step. The ball is kept a
// trigger with gravity off so it never crashes, and it weaves across the road so that it picks
// up diamonds and power-ups and smashes through obstacles as a player's run would.
//
// Every frame is timed on its own; the counters give the median, the 99th percentile and the
// slowest frame in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/game_names.h"
#include "run/track.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

// A run of the "Game" scene that goes on for as long as frames are asked for.
class EndlessRun {
 public:
  EndlessRun() {
    body_ = engine_.Find(names::kBallObject)->GetComponent<RigidBody>();
    steering_ = engine_.Find(names::kSteeringObject)->GetComponent<Slider>();
    pool_ = engine_.FindObjectOfType<poolmanager>();
  }

  void Frame() {
    KeepBallAlive();
    float t = static_cast<float>(engine_.time());
    steering_->SetValueFromInput(3.5f * std::sin(t * 1.7f));
    engine_.Frame(Engine::kFixedStep);
  }

  const poolmanager& pool() const { return *pool_; }
  Engine& engine() { return engine_; }

 private:
  // The end of a boost and its grace period turn the ball solid again; undo that before the
  // next physics step.
  void KeepBallAlive() {
    if (!body_->isTrigger()) body_->SetTrigger(true);
    body_->useGravity = false;
  }

  bench::GameRig rig_;
  Engine& engine_ = rig_.engine;
  RigidBody* body_ = nullptr;
  Slider* steering_ = nullptr;
  poolmanager* pool_ = nullptr;
};

void BM_GameFrame(benchmark::State& state) {
  EndlessRun run;
  for (int i = 0; i < 500; ++i) run.Frame();  // past the start road, the first tiles behind
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    run.Frame();
    auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
  }
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
  state.counters["objects"] = static_cast<double>(run.engine().objectCount());
  state.counters["bodies"] = static_cast<double>(run.engine().physics().bodyCount());
  state.counters["tiles"] = static_cast<double>(run.pool().activeTiles.size());
  state.counters["ball_z"] = run.pool().Player->position().z;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);

}  // namespace
}  // namespace tw
