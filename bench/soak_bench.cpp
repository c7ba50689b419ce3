// An hour of the "Game" scene: 360,000 frames of 0.01 s with nothing drawn, the ball kept a
// trigger with gravity off so that it never crashes, weaving across the road, on the game's
// SQLite store in a temporary folder (every diamond is a commit).
//
// At every frame the pool must hold amnTile + 1 tiles and the ball must still be in play. At
// every game minute it prints the resident memory and the store's log size; the growth from
// minute 1 to minute 60 must stay within 1 MiB, the slowest frame within 2 ms and the store's log
// (prefs.db-wal) under 1 MiB all along. Exits with 1 when a check fails.
//
// On a shared machine a frame's wall time also holds the time another process had the core. So
// each frame's own processor time is measured too, and whether the frame was taken off the core
// (an involuntary switch) or gave it up itself (a voluntary one: it waited for a lock or the
// disk, the store's part); the frames over 2 ms are counted by that. The load average is printed
// at the start and the end.
//
// This program has its own main: it is one long run, not a timed loop.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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
constexpr double kSlowestAllowedMicros = 2000;
constexpr long long kLargestAllowedLog = 1 << 20;  // bytes

long long FileSize(const std::filesystem::path& file) {
  std::error_code missing;
  auto size = std::filesystem::file_size(file, missing);
  return missing ? 0 : static_cast<long long>(size);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
  return text;
}

// What the calling thread has had so far: its processor time and its switches off the core.
struct ThreadUse {
  double cpuMicros = 0;
  long voluntarySwitches = 0, involuntarySwitches = 0;

  static ThreadUse Now() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return {cpu.tv_sec * 1e6 + cpu.tv_nsec / 1e3, use.ru_nvcsw, use.ru_nivcsw};
  }
};

// The frames over the allowed time, by what else happened in them.
struct SlowFrames {
  long long total = 0, committing = 0, waited = 0, takenOffTheCore = 0, neither = 0;

  void Add(bool committed, const ThreadUse& before, const ThreadUse& after) {
    ++total;
    if (committed) ++committing;
    if (after.voluntarySwitches > before.voluntarySwitches)
      ++waited;
    else if (after.involuntarySwitches > before.involuntarySwitches)
      ++takenOffTheCore;
    else
      ++neither;
  }
};

int Soak() {
  std::printf("load average at the start: %s\n", LoadAverage().c_str());
  bench::GameRig rig(bench::RigStore::kSqliteFile);
  Engine& engine = rig.engine;
  const std::filesystem::path log = rig.folder->path / "prefs.db-wal";
  long long largestLog = 0;
  // The slowest frame that committed to the store, and the slowest that did not: what the store
  // costs, told apart from what the machine does to any frame (another process taking the core).
  double slowestCommitting = 0, slowestOther = 0;
  double mostCpu = 0;  // the largest processor time of one frame
  SlowFrames slowFrames;
  constexpr std::chrono::microseconds kFrameLength(10000);
  std::chrono::microseconds idleBudget(0);
  auto* store = static_cast<SqlitePrefStore*>(rig.prefs.get());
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

  std::printf("minute  resident_kib  objects  bodies  routines  ball_z  log_kib\n");
  for (int minute = 1; minute <= kMinutes && !crashed; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      // The end of a boost and its grace period turn the ball solid again; undo that.
      if (!body->isTrigger()) body->SetTrigger(true);
      body->useGravity = false;
      steering->SetValueFromInput(3.5f * std::sin(static_cast<float>(engine.time()) * 1.7f));

      const long long commitsBefore = store->commits();
      const ThreadUse useBefore = ThreadUse::Now();
      auto begin = std::chrono::steady_clock::now();
      engine.Frame(Engine::kFixedStep);
      auto end = std::chrono::steady_clock::now();
      const ThreadUse useAfter = ThreadUse::Now();
      micros[timed] = std::chrono::duration<double, std::micro>(end - begin).count();
      const bool committed = store->commits() > commitsBefore;
      double& slowest = committed ? slowestCommitting : slowestOther;
      slowest = std::max(slowest, micros[timed]);
      mostCpu = std::max(mostCpu, useAfter.cpuMicros - useBefore.cpuMicros);
      if (micros[timed] > kSlowestAllowedMicros) slowFrames.Add(committed, useBefore, useAfter);
      ++timed;
      if (f % 100 == 0) largestLog = std::max(largestLog, FileSize(log));
      // A frame of the game lasts 0.01 s of real time, of which its work takes a thousandth; the
      // store's checkpoints run on their own thread in the rest. Run back to back, the frames
      // would leave that thread no time at all, so it gets the real time the frames so far
      // would have left it, when it needs it.
      idleBudget = std::min(idleBudget + kFrameLength, std::chrono::microseconds(1000000));
      auto waitStart = std::chrono::steady_clock::now();
      store->WaitForCheckpoints(std::chrono::duration_cast<std::chrono::milliseconds>(idleBudget));
      idleBudget -= std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - waitStart);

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
    std::printf("%6d  %12ld  %7zu  %6zu  %8zu  %6.0f  %7lld\n", minute, resident / 1024,
                engine.objectCount(), engine.physics().bodyCount(), engine.runningRoutines(),
                ball->position().z, FileSize(log) / 1024);
    std::fflush(stdout);
  }

  long growth = lastMinute - firstMinute;
  micros.resize(timed);
  const double slowest = *std::max_element(micros.begin(), micros.end());
  std::printf(
      "frames: %lld, median %.1f us, p99 %.1f us, p99.9 %.1f us, slowest %.1f us "
      "(allowed %.0f us)\n",
      engine.frameCount(), Percentile(micros, 0.5), Percentile(micros, 0.99),
      Percentile(micros, 0.999), slowest, kSlowestAllowedMicros);
  std::printf("slowest frame with a commit %.1f us, without one %.1f us\n", slowestCommitting,
              slowestOther);
  std::printf("largest processor time of one frame %.1f us (allowed %.0f us)\n", mostCpu,
              kSlowestAllowedMicros);
  std::printf(
      "frames over %.0f us: %lld, %lld with a commit; %lld waited (a lock or the disk), %lld "
      "were taken off the core, %lld neither\n",
      kSlowestAllowedMicros, slowFrames.total, slowFrames.committing, slowFrames.waited,
      slowFrames.takenOffTheCore, slowFrames.neither);
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  std::printf(
      "store: %lld commits, %lld checkpoints (%lld emptied the log), largest log %lld KiB "
      "(allowed %lld KiB)\n",
      store->commits(), store->checkpoints(), store->logsEmptied(), largestLog / 1024,
      kLargestAllowedLog / 1024);
  std::printf("resident growth from minute 1 to minute %d: %ld KiB (allowed %ld KiB)\n", kMinutes,
              growth / 1024, kAllowedGrowth / 1024);
  std::printf("frames with a wrong pool size: %lld\n", wrongPool);

  bool ok = !crashed && wrongPool == 0 && growth <= kAllowedGrowth &&
            slowest <= kSlowestAllowedMicros && largestLog < kLargestAllowedLog;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tw

int main() { return tw::Soak(); }
