// One frame of the "Game" scene with nothing drawn, played by the autoplay bot: the run's
// components, the pool, the physics step and the contacts of a run as a player plays it (the
// ball dodges, collects, crashes now and then, continues or restarts). The bot's own look at the
// road is timed apart from the game's frame.
//
// Every frame is timed on its own; the counters give the median, the 99th percentile and the
// slowest frame in microseconds, and the bot's median and 99th percentile per decision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/autoplay_bot.h"
#include "bench/bench_support.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// The bot's runs, one after another, for as long as frames are asked for.
class BotRuns {
 public:
  BotRuns() : bot_(engine_) { bot_.StartRun(); }

  // The bot's decision, then the frame; returns the two times in microseconds.
  std::pair<double, double> Frame() {
    const auto begin = Clock::now();
    const bool over = bot_.Act();
    if (over) bot_.PlayAgain();
    const auto decided = Clock::now();
    engine_.Frame(Engine::kFixedStep);
    const auto end = Clock::now();
    if (over) {
      bot_.StartRun();
      ++runs_;
    }
    return {Micros(begin, decided), Micros(decided, end)};
  }

  Engine& engine() { return engine_; }
  int runs() const { return runs_; }

 private:
  bench::GameRig rig_;
  Engine& engine_ = rig_.engine;
  app::AutoplayBot bot_;
  int runs_ = 0;
};

void BM_GameFrameWithBot(benchmark::State& state) {
  BotRuns runs;
  for (int i = 0; i < 500; ++i) runs.Frame();  // past the start road
  std::vector<double> frame, bot;
  frame.reserve(1 << 20);
  bot.reserve(1 << 20);
  for (auto _ : state) {
    auto [decision, step] = runs.Frame();
    bot.push_back(decision);
    frame.push_back(step);
  }
  state.counters["median_us"] = Percentile(frame, 0.5);
  state.counters["p99_us"] = Percentile(frame, 0.99);
  state.counters["max_us"] = *std::max_element(frame.begin(), frame.end());
  state.counters["bot_median_us"] = Percentile(bot, 0.5);
  state.counters["bot_p99_us"] = Percentile(bot, 0.99);
  state.counters["objects"] = static_cast<double>(runs.engine().objectCount());
  state.counters["runs_ended"] = runs.runs();
}
BENCHMARK(BM_GameFrameWithBot)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->Repetitions(3);

}  // namespace
}  // namespace tw
