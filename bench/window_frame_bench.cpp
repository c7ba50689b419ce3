// Frame cost of the desktop window: a run-like scene of ~300 boxes with its UI at 540 x 960,
// the real "Game" scene, the floor under both (a clear and one quad over the whole window), and
// the time from opening the window to the first frame on screen.
// Run under a display: scripts/with-xvfb.sh build/.../bench/window_frame_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/shaders.h"
#include "platform/desktop/window.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/widgets.h"
#include "platform/services.h"
#include "scenes/scenes.h"

namespace {

using tw::desktop::Window;

tw::MaterialPtr Material(tw::Color color, bool lit = true) {
  auto m = std::make_shared<tw::Material>();
  m->color = color;
  m->lit = lit;
  return m;
}

// Road tiles, obstacles and diamonds ahead of the ball, and the run's HUD.
void BuildRunScene(tw::Engine& engine) {
  auto sky = Material({0.45f, 0.7f, 0.95f, 1}, false);
  sky->isGradient = true;
  sky->gradientTop = {0.15f, 0.3f, 0.7f, 1};
  engine.CreateObject("Sky").AddComponent<tw::SkyBox>().material = sky;
  auto& camera = engine.CreateObject("Camera");
  camera.transform.localPosition = {0, 4, -6};
  camera.AddComponent<tw::Camera>();

  tw::MaterialPtr road = Material({0.3f, 0.3f, 0.35f, 1});
  tw::MaterialPtr obstacle = Material({0.9f, 0.2f, 0.2f, 1});
  tw::MaterialPtr gem = Material({0.3f, 0.9f, 1.0f, 1});
  auto add = [&](tw::MeshKind mesh, tw::Vec3 at, tw::Vec3 size, tw::MaterialPtr m) {
    auto& o = engine.CreateObject("Piece");
    o.transform.localPosition = at;
    auto& r = o.AddComponent<tw::MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = std::move(m);
  };
  for (int i = 0; i < 300; ++i) {
    float z = i * 1.5f;
    if (i % 3 == 0)
      add(tw::MeshKind::Box, {0, -0.5f, z}, {10, 1, 4.5f}, road);
    else if (i % 3 == 1)
      add(tw::MeshKind::Box, {float(i % 7) - 3, 0.75f, z}, {1.5f, 1.5f, 1.5f}, obstacle);
    else
      add(tw::MeshKind::Diamond, {float(i % 5) - 2, 1, z}, {0.8f, 0.8f, 0.8f}, gem);
  }
  auto& ball = engine.CreateObject("Ball");
  ball.transform.localPosition = {0, 0.5f, 0};
  ball.AddComponent<tw::MeshRenderer>().mesh = tw::MeshKind::Sphere;
  ball.AddComponent<tw::TrailRenderer>();

  auto& hud = engine.CreateObject("Hud");
  auto& score = engine.CreateObject("Score", &hud).AddComponent<tw::Text>();
  score.rect = {240, 80, 600, 140};
  score.text = "1234";
  score.fontSize = 110;
  score.outline = true;
  auto& gems = engine.CreateObject("Gems", &hud).AddComponent<tw::Image>();
  gems.rect = {40, 80, 120, 120};
  gems.color = {0.3f, 0.9f, 1, 1};
  gems.glyph = "\u25C6";
  auto& pause = engine.CreateObject("Pause", &hud).AddComponent<tw::Button>();
  pause.rect = {900, 80, 140, 140};
  pause.label = "II";
  auto& steer = engine.CreateObject("Steer", &hud).AddComponent<tw::Slider>();
  steer.rect = {40, 1760, 1000, 80};
  steer.minValue = -4.4f;
  steer.maxValue = 4.4f;
  steer.steeringControl = true;
}

struct Session {
  tw::MemoryPrefStore prefs;
  tw::Services services;
  std::unique_ptr<tw::Engine> engine;
  std::unique_ptr<Window> window;

  static inline int windowsOpened = 0;  // in this process

  bool Open(benchmark::State& state) {
    ++windowsOpened;
    std::string error;
    window = Window::Open(tw::desktop::WindowOptions{}, &error);
    if (!window) {
      state.SkipWithError(("no window: " + error).c_str());
      return false;
    }
    services.audio = &window->audio();
    services.device = &window->device();
    engine = std::make_unique<tw::Engine>(prefs, services);
    BuildRunScene(*engine);
    return true;
  }
};

void BM_DrawFrame(benchmark::State& state) {
  Session s;
  if (!s.Open(state)) return;
  for (auto _ : state) {
    s.engine->Frame(0.01f);
    s.window->Draw(*s.engine);
    glFinish();  // the frame is done only when the GPU (llvmpipe) is
  }
  // TW_BENCH_SCREENSHOT=path.png keeps a picture of the measured frame, to see what was timed.
  if (const char* shot = std::getenv("TW_BENCH_SCREENSHOT")) {
    std::string error;
    if (!s.window->SaveScreenshot(shot, &error)) state.SkipWithError(error.c_str());
  }
  state.counters["draw_calls"] = s.window->lastDrawCalls();
  state.counters["objects"] = static_cast<double>(s.engine->objectCount());
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Opening the window, building the scene and showing its first frame.
// The real "Game" scene with the shipped tiles; the ball weaves and is kept a trigger so the run
// never ends while it is measured.
void BM_GameSceneFrame(benchmark::State& state) {
  tw::MemoryPrefStore prefs;
  tw::Services services;
  std::string error;
  auto window = Window::Open(tw::desktop::WindowOptions{}, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  services.audio = &window->audio();
  services.device = &window->device();
  tw::Engine engine(prefs, services);
  tw::content::TileSet tiles = tw::content::LoadTileSet(tw::content::DefaultTilesFile());
  tw::scenes::RegisterScenes(engine, tiles);
  engine.LoadSceneNow(tw::names::kGameScene);
  tw::GameObject* ball = engine.FindAny(tw::names::kBallObject);
  auto* body = ball->GetComponent<tw::RigidBody>();
  long long frame = 0;
  std::vector<double> millis;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body->SetTrigger(true);
    body->useGravity = false;
    tw::Vec3 at = ball->position();
    at.x = 3.5f * static_cast<float>(std::sin(static_cast<double>(frame++) * 0.02));
    ball->SetPosition(at);
    engine.Frame(0.01f);
    window->Draw(engine);
    glFinish();
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // The budget is per frame: the slow frames matter as much as the typical one.
  state.counters["median_ms"] = tw::bench::Percentile(millis, 0.5);
  state.counters["p99_ms"] = tw::bench::Percentile(millis, 0.99);
  state.counters["draw_calls"] = window->lastDrawCalls();
  state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The floor under a frame of the window: a clear, one quad over the whole window in the
// simplest shader, and the frame shown, at the same size and in the same kind of context as the
// game's. Every pixel is written twice, as a scene under its sky is at the least.
void BM_ClearAndOneQuad(benchmark::State& state) {
  Session s;
  if (!s.Open(state)) return;
  using namespace tw::desktop;
  std::string error;
  const GLuint program = BuildProgram(ColorVertexShader(GlslDialect::Desktop330),
                                      ColorFragmentShader(GlslDialect::Desktop330), &error);
  if (!program) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Two triangles in clip space, each corner a position and a colour.
  const float corners[] = {-1, -1, 0, 0.3f, 0.3f, 0.35f, 1, 1, -1, 0, 0.3f, 0.3f, 0.35f, 1,
                           -1, 1,  0, 0.2f, 0.4f, 0.8f,  1, 1, 1,  0, 0.2f, 0.4f, 0.8f,  1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glUseProgram(program);
  const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(program, "uTransform"), 1, GL_FALSE, identity);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, s.window->pixelWidth(), s.window->pixelHeight());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  for (auto _ : state) {
    glClearColor(0.45f, 0.7f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(s.window->sdlWindow());
    glFinish();
  }
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  state.counters["pixels"] = s.window->pixelWidth() * s.window->pixelHeight();
}
BENCHMARK(BM_ClearAndOneQuad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Session s;
    if (!s.Open(state)) return;
    s.window->Draw(*s.engine);
    glFinish();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// The first window of a fresh process: nothing is warm (fonts, drivers, the sound device), as
// when a player starts the game. Timed from the program's first static initialiser, so the
// loading of the libraries before it is not counted. bench/run_all.sh runs it in several
// processes, one iteration each (--benchmark_filter=FirstFrameOfAProcess).
const auto programStart = std::chrono::steady_clock::now();
void BM_FirstFrameOfAProcess(benchmark::State& state) {
  for (auto _ : state) {
    if (Session::windowsOpened > 0) {
      state.SkipWithError("only the first window of a process is cold: run it in a new one");
      return;
    }
    Session s;
    if (!s.Open(state)) return;
    s.window->Draw(*s.engine);
    glFinish();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count());
  }
}
BENCHMARK(BM_FirstFrameOfAProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
