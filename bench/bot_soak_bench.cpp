// An hour of game time played by the autoplay bot: 360,000 frames of 0.01 s with nothing drawn.
// Unlike soak_bench, the ball is a plain ball: it crashes when the bot misses, continues when
// the bot can pay, and every run that ends reloads the "Game" scene. The bot gives up a run
// after ten minutes of game time, so that the hour holds several runs and scene loads.
//
// At every game minute it prints the resident memory, the objects, bodies and routines alive,
// the pool's tiles and the runs so far. Between runs the scene is rebuilt, so the figures are
// compared at the same point of a run: the resident memory of the last minute may exceed the
// largest of the first run's minutes by at most 2 MiB. Exits with 1 when it does, or when the
// pool ever holds the wrong number of tiles during a run.
//
// This program has its own main: it is one long run, not a timed loop.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/autoplay_bot.h"
#include "bench/bench_support.h"
#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/track.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

constexpr int kFramesPerMinute = 6000;
constexpr int kMinutes = 60;
constexpr long long kFramesPerRun = 10 * kFramesPerMinute;
constexpr long kAllowedGrowth = 2 << 20;  // bytes

int Soak() {
  bench::GameRig rig;
  Engine& engine = rig.engine;
  app::AutoplayBot bot(engine);
  bot.StartRun();

  std::vector<double> micros(kFramesPerMinute * kMinutes, -1.0);
  size_t timed = 0;
  long firstRunPeak = 0, lastMinute = 0;
  long long wrongPool = 0, runStart = 0;
  int runs = 0, crashes = 0;

  std::printf("minute  resident_kib  objects  bodies  routines  tiles  runs  ball_z\n");
  for (int minute = 1; minute <= kMinutes; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      if (engine.frameCount() - runStart >= kFramesPerRun) bot.GiveUp("frame limit");
      const bool over = bot.Act();
      if (over) {
        if (bot.Report().endedBy != "frame limit") ++crashes;
        bot.PlayAgain();
      }
      auto begin = std::chrono::steady_clock::now();
      engine.Frame(Engine::kFixedStep);
      auto end = std::chrono::steady_clock::now();
      micros[timed++] = std::chrono::duration<double, std::micro>(end - begin).count();
      if (over) {
        bot.StartRun();
        runStart = engine.frameCount();
        ++runs;
      }
      auto* pool = engine.FindObjectOfType<poolmanager>();
      // A fresh scene's pool lays its tiles at its first frame.
      if (pool && engine.frameCount() - runStart > 1 &&
          pool->activeTiles.size() != static_cast<size_t>(pool->amnTile) + 1) {
        if (wrongPool++ < 10)
          std::printf("frame %lld: the pool holds %zu tiles\n", engine.frameCount(),
                      pool->activeTiles.size());
      }
    }
    long resident = ResidentBytes();
    if (runs == 0) firstRunPeak = std::max(firstRunPeak, resident);
    lastMinute = resident;
    auto* pool = engine.FindObjectOfType<poolmanager>();
    GameObject* ball = engine.Find(names::kBallObject);
    std::printf("%6d  %12ld  %7zu  %6zu  %8zu  %5zu  %4d  %.0f\n", minute, resident / 1024,
                engine.objectCount(), engine.physics().bodyCount(), engine.runningRoutines(),
                pool ? pool->activeTiles.size() : 0, runs, ball ? ball->position().z : 0.0f);
    std::fflush(stdout);
  }

  micros.resize(timed);
  const long growth = lastMinute - firstRunPeak;
  std::printf("frames: %lld, median %.1f us, p99 %.1f us, slowest %.1f us\n", engine.frameCount(),
              Percentile(micros, 0.5), Percentile(micros, 0.99),
              *std::max_element(micros.begin(), micros.end()));
  std::printf("runs ended: %d (%d by a crash the bot could not pay for)\n", runs, crashes);
  std::printf("resident at minute %d over the first run's peak: %ld KiB (allowed %ld KiB)\n",
              kMinutes, growth / 1024, kAllowedGrowth / 1024);
  std::printf("frames with a wrong pool size: %lld\n", wrongPool);
  const bool ok = wrongPool == 0 && growth <= kAllowedGrowth;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tw

int main() { return tw::Soak(); }
