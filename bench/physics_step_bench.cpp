// One frame of a run: the ball rolls over five road tiles carrying 200 static boxes in all,
// placed forward each step as the game moves it. Each benchmark runs ten times; read the median
// (--benchmark_report_aggregates_only=true prints just the aggregates).
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/physics.h"
#include "platform/services.h"

namespace tw {
namespace {

constexpr int kTiles = 5;
constexpr int kBoxesPerTile = 40;  // the road itself and 39 obstacles
constexpr float kTileLength = 40;
constexpr float kSpeed = 37;  // the ball's starting speed, units per second

// Moves the ball forward before each step, and back to the first tile at the end of the road.
class Roll : public ComponentBase<Roll> {
 public:
  void FixedUpdate() override {
    Vec3 p = gameObject->position();
    p.z += kSpeed * Engine::kFixedStep;
    if (p.z > kTiles * kTileLength - 5) p.z = 5;
    gameObject->SetPosition(p);
  }
};

void AddBox(Engine& engine, GameObject& tile, Vec3 at, Vec3 size) {
  GameObject& box = engine.CreateObject("Box", &tile);
  box.transform.localPosition = at;
  box.AddComponent<BoxCollider>().size = size;
}

// Obstacles stand in rows beside the ball's lane, so the ball keeps rolling on the road.
void BuildRoad(Engine& engine) {
  for (int t = 0; t < kTiles; ++t) {
    GameObject& tile = engine.CreateObject("Tile");
    tile.transform.localPosition = {0, 0, t * kTileLength};
    AddBox(engine, tile, {0, -0.5f, kTileLength / 2}, {12, 1, kTileLength});
    for (int i = 1; i < kBoxesPerTile; ++i) {
      float side = i % 2 ? -1.f : 1.f;
      float x = side * (2.5f + (i % 3));
      AddBox(engine, tile, {x, 0.5f, static_cast<float>(i)}, {1, 1, 1.2f});
    }
  }
}

// The road, and a rolling ball that has settled on it.
struct Run {
  Run() {
    BuildRoad(engine);
    ball.transform.localPosition = {0, 0.5f, 5};
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<RigidBody>();
    roll = &ball.AddComponent<Roll>();
    for (int i = 0; i < 100; ++i) engine.Frame(Engine::kFixedStep);
  }
  void Report(benchmark::State& state) {
    state.counters["bodies"] = static_cast<double>(engine.physics().bodyCount());
    state.counters["ball_y"] = ball.position().y;  // near 0.5 while it rolls on the road
  }

  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  GameObject& ball = engine.CreateObject("Ball");
  Roll* roll = nullptr;
};

// A whole frame: the engine's own walk over the objects, and one physics step.
void BM_PhysicsFrame(benchmark::State& state) {
  Run run;
  for (auto _ : state) run.engine.Frame(Engine::kFixedStep);
  run.Report(state);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10);

// The physics step alone, the ball placed forward before it as the frame would.
void BM_PhysicsStep(benchmark::State& state) {
  Run run;
  for (auto _ : state) {
    run.roll->FixedUpdate();
    run.engine.physics().Step(Engine::kFixedStep);
  }
  run.Report(state);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(10);

// The step with the magnet on: a moving trigger volume of radius 7 around the ball, which
// overlaps the road and a few dozen obstacles at a time.
void BM_PhysicsStepWithMagnet(benchmark::State& state) {
  Run run;
  GameObject& magnet = run.engine.CreateObject("Magnet");
  magnet.AddComponent<RigidBody>().isKinematic = true;
  auto& volume = magnet.AddComponent<SphereCollider>();
  volume.radius = 7;
  volume.isTrigger = true;
  for (auto _ : state) {
    run.roll->FixedUpdate();
    magnet.SetPosition(run.ball.position());
    run.engine.physics().Step(Engine::kFixedStep);
  }
  run.Report(state);
}
BENCHMARK(BM_PhysicsStepWithMagnet)->Unit(benchmark::kMicrosecond)->Repetitions(10);

}  // namespace
}  // namespace tw
