// An hour of the "Game" scene: 360,000 frames of 0.01 s with nothing drawn, the ball kept a
// trigger with gravity off so that it never crashes, weaving across the road.
//
// At every frame the pool must hold amnTile + 1 tiles and the ball must still be in play. At
// every game minute it prints the resident memory; the growth from minute 1 to minute 60 must
// stay within 1 MiB. Exits with 1 when either check fails.
//
// This program has its own main: it is one long run, not a timed loop.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/player_movement.h"
#include "run/track.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

using bench::Percentile;
using bench::ResidentBytes;

constexpr int kFramesPerMinute = 6000;
constexpr int kMinutes = 60;
constexpr long kAllowedGrowth = 1 << 20;  // bytes

int Soak() {
  bench::GameRig rig;
  Engine& engine = rig.engine;
  GameObject* ball = engine.Find(names::kBallObject);
  auto* body = ball->GetComponent<RigidBody>();
  auto* movement = ball->GetComponent<PlayerMovement>();
  auto* steering = engine.Find(names::kSteeringObject)->GetComponent<Slider>();
  auto* pool = engine.FindObjectOfType<poolmanager>();
  const size_t expectedTiles = static_cast<size_t>(pool->amnTile) + 1;

  // Filled now, so that its pages are resident before the first reading.
  std::vector<double> micros(kFramesPerMinute * kMinutes, -1.0);
  size_t timed = 0;
  long firstMinute = 0, lastMinute = 0;
  long long wrongPool = 0;
  bool crashed = false;

  std::printf("minute  resident_kib  objects  bodies  routines  ball_z\n");
  for (int minute = 1; minute <= kMinutes && !crashed; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      // The end of a boost and its grace period turn the ball solid again; undo that.
      if (!body->isTrigger()) body->SetTrigger(true);
      body->useGravity = false;
      steering->SetValueFromInput(3.5f * std::sin(static_cast<float>(engine.time()) * 1.7f));

      auto begin = std::chrono::steady_clock::now();
      engine.Frame(Engine::kFixedStep);
      auto end = std::chrono::steady_clock::now();
      micros[timed++] = std::chrono::duration<double, std::micro>(end - begin).count();

      if (pool->activeTiles.size() != expectedTiles) {
        if (wrongPool++ < 10)
          std::printf("frame %lld: the pool holds %zu tiles, expected %zu\n", engine.frameCount(),
                      pool->activeTiles.size(), expectedTiles);
      }
      if (!ball->activeSelf() || !movement->enabled) {
        std::printf("frame %lld: the ball crashed; the soak cannot go on\n", engine.frameCount());
        crashed = true;
        break;
      }
    }
    long resident = ResidentBytes();
    if (minute == 1) firstMinute = resident;
    lastMinute = resident;
    std::printf("%6d  %12ld  %7zu  %6zu  %8zu  %.0f\n", minute, resident / 1024,
                engine.objectCount(), engine.physics().bodyCount(), engine.runningRoutines(),
                ball->position().z);
    std::fflush(stdout);
  }

  long growth = lastMinute - firstMinute;
  micros.resize(timed);
  std::printf("frames: %lld, median %.1f us, p99 %.1f us, slowest %.1f us\n", engine.frameCount(),
              Percentile(micros, 0.5), Percentile(micros, 0.99),
              *std::max_element(micros.begin(), micros.end()));
  std::printf("resident growth from minute 1 to minute %d: %ld KiB (allowed %ld KiB)\n", kMinutes,
              growth / 1024, kAllowedGrowth / 1024);
  std::printf("frames with a wrong pool size: %lld\n", wrongPool);

  bool ok = !crashed && wrongPool == 0 && growth <= kAllowedGrowth;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tw

int main() { return tw::Soak(); }
