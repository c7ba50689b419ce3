#pragma once
// The desktop window: draws the engine's scene and widgets, and feeds the player's input to
// them. One window per process.
//
// A frame of the app's loop:
//   while (window->PollEvents(engine)) {
//     engine.Frame(dt);            // the draw hook calls window->Draw(engine)
//     window->WaitForNextFrame(engine.targetFrameRate);
//   }
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/audio_mixer.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/input.h"
#include "platform/engine/engine.h"

struct SDL_Window;
struct SDL_Cursor;
struct ImFont;
union SDL_Event;

namespace tw::desktop {

struct WindowOptions {
  int width = 540, height = 960;
  std::string fontPath;  // empty: DejaVu Sans (font.h)
  std::string title = "Tarnwick";
  PlatformKind platform = PlatformKind::Other;  // what the game's Device reports
};

class SceneRenderer;
class UiPainter;
class UiRenderer;
class OutlinedFont;

class Window {
 public:
  // Opens the window with an OpenGL 3.3 context, the UI font and sound. Returns nullptr and
  // says why in `error` when there is no display, no OpenGL 3.3 or no usable font.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending input; false once the player closed the window.
  bool PollEvents(Engine& engine);
  // Draws the scene and the widgets of active objects, then shows the frame.
  void Draw(Engine& engine);
  // Sleeps so that frames come at most `targetFrameRate` times a second (none when <= 0).
  void WaitForNextFrame(int targetFrameRate);

  // The last drawn frame, top row first (the engine it drew must still be there).
  std::vector<unsigned char> CaptureRGB(int* width, int* height);
  bool SaveScreenshot(const std::string& path, std::string* error);

  // Whether the player minimised the window (the app is then in the background).
  bool minimised() const { return minimised_; }
  // While held, the keys reach nothing of the game (no steering, no back action): the app is in
  // the background and only the screen in front of it (a full-screen ad) takes presses.
  void HoldGameInput(bool held);

  // The drawing context was lost and given back empty (a browser does this): everything drawn
  // with is made and uploaded again. False, with why in `error`, when that fails.
  bool RestoreGraphics(std::string* error);
  // The window's edges that widgets keep clear of, in window units.
  void SetSafeArea(const SafeArea& safe) { input_.SetSafeArea(safe); }
  // Where widgets are drawn and pressed in the window.
  const CanvasMapping& canvas() const { return input_.canvas(); }

  AudioOut& audio() { return *audio_; }
  AudioMixer& mixer() { return *audio_; }
  DesktopDevice& device() { return device_; }
  int lastDrawCalls() const { return lastDrawCalls_; }
  // Size in pixels of what is drawn (the window's drawable area).
  int pixelWidth() const { return fbWidth_; }
  int pixelHeight() const { return fbHeight_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  explicit Window(const WindowOptions& options);
  bool Init(const WindowOptions& options, std::string* error);
  bool InitImGui(const WindowOptions& options, std::string* error);
  void UpdateDrawableSize();
  void EnsureCaptureFramebuffer();
  int DrawScene(Engine& engine);
  void HandleEvent(Engine& engine, const SDL_Event& event);
  void HandleKey(Engine& engine, const SDL_Event& event);
  int DrawWidgets(Engine& engine);
  void StartUiFrame();

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  bool videoReady_ = false;
  bool imguiReady_ = false;
  ImFont* font_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  std::chrono::steady_clock::time_point lastUiFrame_;  // none yet: the epoch
  unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  int fbWidth_ = 0, fbHeight_ = 0;  // the window's drawable size at the last frame
  int captureWidth_ = 0, captureHeight_ = 0;
  Engine* lastDrawn_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<OutlinedFont> outlines_;  // kept over a lost context: only its texture goes
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<AudioMixer> audio_;
  DesktopDevice device_;
  InputRouter input_;
  int lastDrawCalls_ = 0;
  bool drewFrame_ = false;
  bool minimised_ = false;
  bool gameInputHeld_ = false;
  std::chrono::steady_clock::time_point lastPoll_;
  std::chrono::steady_clock::time_point nextFrame_;
};

}  // namespace tw::desktop
