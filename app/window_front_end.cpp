// The desktop window behind the modes' WindowFrontEnd: SDL2, OpenGL and the frame gate that
// stops the game while the app is in the background.
#include "app/window_front_end.h"

#include <tuple>

#ifdef TW_HAVE_WINDOW
#include "platform/desktop/frame_gate.h"
#include "platform/desktop/touch_targets.h"
#include "platform/desktop/window.h"
#endif

namespace tw::app {

#ifndef TW_HAVE_WINDOW
// Stands in for the real opener in a build without a window: it returns null every time and writes
// through `error` unchecked, so callers must pass a valid string.
std::unique_ptr<WindowFrontEnd> OpenWindowFrontEnd(const Options&, std::string* error) {
  *error = "this build has no window (configure with TW_BUILD_WINDOW=ON)";
  return nullptr;
}
#else

namespace {

// Hands the modes' calls on to one owned window. Attach must run before the first Frame or Pace,
// because both dereference `gate_`, which is empty until then.
class DesktopFrontEnd : public WindowFrontEnd {
 public:
  explicit DesktopFrontEnd(std::unique_ptr<desktop::Window> window) : window_(std::move(window)) {}
  AudioOut& audio() override { return window_->audio(); }
  Device& device() override { return window_->device(); }
  void Attach(Engine& engine, sdk::AppLifecycle& lifecycle) override {
    // The hook keeps `this` and a reference to the engine, so both must outlive the last draw the
    // engine makes through it.
    engine.SetDrawHook([this, &engine] { window_->Draw(engine); });
    gate_.emplace(*window_, lifecycle);
  }
  bool Poll(Engine& engine) override { return window_->PollEvents(engine); }
  void Frame(Engine& engine, float dt) override { gate_->Frame(engine, dt); }
  // The rate comes from the gate rather than straight from the engine, so pacing depends on Attach
  // as well.
  void Pace(Engine& engine) override { window_->WaitForNextFrame(gate_->FrameRate(engine)); }
  std::optional<std::string> Screenshot(const std::string& file) override {
    std::string error;
    if (!window_->SaveScreenshot(file, &error)) return "screenshot \"" + file + "\": " + error;
    return std::nullopt;
  }
  std::vector<unsigned char> CaptureRGB(int* width, int* height) override {
    return window_->CaptureRGB(width, height);
  }
  void DrawableSize(int* width, int* height) override {
    *width = window_->pixelWidth();
    *height = window_->pixelHeight();
  }
  Rect OnScreen(const Widget& widget) override {
    desktop::ScreenRect r = window_->canvas().ToScreen(widget);
    // The canvas gives corners while Rect takes a corner and a size: x from 10 to 50 becomes 10
    // with width 40.
    return {r.x0, r.y0, r.width(), r.height()};
  }
  std::vector<SeenWidget> WhatThePlayerMeets(const Engine& engine) override {
    std::vector<SeenWidget> seen;
    // The `desktop::` prefix is needed, since the bare name would find this method itself. The
    // path is built as a string here, so the result holds no pointer to a widget.
    for (const desktop::MetWidget& met : desktop::WhatThePlayerMeets(engine, window_->canvas()))
      seen.push_back({desktop::WidgetPath(*met.widget),
                      met.control,
                      {met.rect.x0, met.rect.y0, met.rect.width(), met.rect.height()},
                      met.letters});
    return seen;
  }
  void SetSafeArea(float top, float right, float bottom, float left) override {
    window_->SetSafeArea({top, right, bottom, left});
  }
  bool RestoreGraphics(std::string* error) override { return window_->RestoreGraphics(error); }

 private:
  std::unique_ptr<desktop::Window> window_;
  // Declared after `window_` so that it is destroyed first: the gate is built on a reference to
  // the window.
  std::optional<desktop::FrameGate> gate_;
};

}  // namespace

std::unique_ptr<WindowFrontEnd> OpenWindowFrontEnd(const Options& options, std::string* error) {
  desktop::WindowOptions windowOptions;
  windowOptions.platform = options.platform;
  // Unpacks the pair in order, width first.
  std::tie(windowOptions.width, windowOptions.height) = options.windowSize;
  auto window = desktop::Window::Open(windowOptions, error);
  // Null is passed on to the caller; Open was given `error` to say why.
  if (!window) return nullptr;
  return std::make_unique<DesktopFrontEnd>(std::move(window));
}

#endif

}  // namespace tw::app
