#include "platform/desktop/window.h"

#include <SDL.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/desktop/floating_texts.h"
#include "platform/desktop/font.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/kept_font_atlas.h"
#include "platform/desktop/scene_renderer.h"
#include "platform/desktop/ui_glyphs.h"
#include "platform/desktop/ui_painter.h"
#include "platform/desktop/ui_renderer.h"
#include "platform/log.h"

namespace tw::desktop {
namespace {

constexpr long long kMousePointer = LLONG_MIN;
// The UI font is rasterised once at this size and scaled for every text.
constexpr float kFontPixelSize = 48;
// The longest step the steering keys take in one go, so a stall does not fling the ball.
constexpr float kMaxKeySteerStep = 0.1f;

static_assert(sizeof(ImWchar) == sizeof(kUiGlyphRanges[0]), "ImGui's glyph ranges are 16-bit");

}  // namespace

Window::Window(const WindowOptions& options) : device_(options.platform) {}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  std::unique_ptr<Window> window(new Window(options));
  if (!window->Init(options, error)) return nullptr;
  return window;
}

bool Window::Init(const WindowOptions& options, std::string* error) {
  if (options.width <= 0 || options.height <= 0) {
    *error = "the window size " + std::to_string(options.width) + "x" +
             std::to_string(options.height) + " is not valid: both must be above 0";
    return false;
  }
  if (!options.fontPath.empty() && !CheckFontFile(options.fontPath, error)) return false;

  // Fingers are handled as fingers; SDL must not also turn them into mouse clicks, or back.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  videoReady_ = true;
  audio_ = std::make_unique<AudioMixer>(AudioMixer::DeviceOpening::AtFirstSound);
  // SDL falls back to drivers that show nothing; without a real display there is no window.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    *error =
        "cannot open the window: no display found (set DISPLAY, or run under "
        "scripts/with-xvfb.sh)";
    return false;
  }
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The same depth precision as the offscreen frames that screenshots are drawn into. (In the
  // browser the page makes the context before the game starts, with these same attributes:
  // platform/web/site/page.js.)
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  glContext_ = SDL_GL_CreateContext(window_);
  if (!glContext_) {
    *error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, glContext_);
  SDL_GL_SetSwapInterval(0);  // the game paces its own frames

  if (!InitImGui(options, error)) return false;
  scene_ = SceneRenderer::Create(error);
  if (!scene_) return false;
  painter_ = std::make_unique<UiPainter>(font_, outlines_.get());
  UpdateDrawableSize();
  lastPoll_ = std::chrono::steady_clock::now();
  return true;
}

bool Window::InitImGui(const WindowOptions& options, std::string* error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imguiReady_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own is saved
  io.LogFilename = nullptr;
#ifdef __EMSCRIPTEN__
  // A page played by touch shows no cursor to change; setting the canvas' cursor style again
  // every frame costs the page a style pass.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
#endif
  // The atlas ends below its last glyph row rather than at the next power of two: the rows a
  // rounded-up atlas adds are empty, yet cleared, uploaded and kept all the same.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;

  std::string fontPath = options.fontPath.empty() ? FindDefaultFontFile() : options.fontPath;
  std::string fontError;
  if (!fontPath.empty() && CheckFontFile(fontPath, &fontError)) {
    ImFontConfig config;
    config.OversampleH = 1;  // large glyphs need no horizontal oversampling; it halves the atlas
    config.SizePixels = kFontPixelSize;
    config.GlyphRanges = kUiGlyphRanges;
    const std::filesystem::path kept = FontAtlasFolder();
    const std::string key = FontAtlasKey(fontPath, config, *io.Fonts);
    font_ = LoadKeptFontAtlas(kept, key, *io.Fonts);
    if (!font_) {
      font_ = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), config.SizePixels, &config,
                                           config.GlyphRanges);
      if (font_ && io.Fonts->Build()) KeepFontAtlas(kept, key, *io.Fonts, *font_);
    }
  }
  if (!font_) {
    if (!options.fontPath.empty()) {
      *error = "cannot load the font " + options.fontPath;
      return false;
    }
    log::Info("no DejaVu Sans at " + fontPath + "; using ImGui's built-in font");
    ImFontConfig config;
    config.SizePixels = kFontPixelSize;
    font_ = io.Fonts->AddFontDefault(&config);
  }
  io.BackendPlatformName = "tarnwick";
#ifndef __EMSCRIPTEN__
  // The arrow over the whole window, as over any window of the desktop: the widgets take their
  // presses through our own input (input.h), never ImGui's.
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (arrowCursor_) SDL_SetCursor(arrowCursor_);
#endif
  ui_ = UiRenderer::Create(error);
  if (!ui_) return false;
  outlines_ = std::make_unique<OutlinedFont>(*font_);  // the atlas is built now
  return true;
}

bool Window::RestoreGraphics(std::string* error) {
  // The old objects went with the lost context.
  if (scene_) scene_->ForgetLostObjects();
  if (ui_) ui_->ForgetLostObjects();
  scene_.reset();
  ui_.reset();
  framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
  captureWidth_ = captureHeight_ = 0;
  drewFrame_ = false;
  scene_ = SceneRenderer::Create(error);
  if (!scene_) return false;
  ui_ = UiRenderer::Create(error);
  return ui_ != nullptr;
}

Window::~Window() {
  if (glContext_) {
    scene_.reset();
    ui_.reset();
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    SDL_GL_DeleteContext(glContext_);
  }
  if (imguiReady_) ImGui::DestroyContext();
  if (arrowCursor_) SDL_FreeCursor(arrowCursor_);
  if (window_) SDL_DestroyWindow(window_);
  // The sound last: closing its device waits while SDL plays out the last buffers (~25 ms), and
  // the window need not stay on the screen for that.
  audio_.reset();
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// ---- input ----

bool Window::PollEvents(Engine& engine) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  input_.SetWindowSize(static_cast<float>(w), static_cast<float>(h));
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
      open = false;
    HandleEvent(engine, event);
  }
  auto now = std::chrono::steady_clock::now();
  float seconds = std::chrono::duration<float>(now - lastPoll_).count();
  lastPoll_ = now;
  if (!gameInputHeld_) input_.ApplyKeySteering(engine, std::min(seconds, kMaxKeySteerStep));
  return open;
}

void Window::HoldGameInput(bool held) {
  if (held && !gameInputHeld_) {
    // A key held as the app left is released elsewhere, as on losing the focus.
    input_.SetSteerKey(-1, false);
    input_.SetSteerKey(1, false);
  }
  gameInputHeld_ = held;
}

void Window::HandleEvent(Engine& engine, const SDL_Event& event) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
        input_.PointerDown(engine, kMousePointer, event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID)
        input_.PointerMove(engine, kMousePointer, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
        input_.PointerUp(engine, kMousePointer, event.button.x, event.button.y);
      break;
    case SDL_FINGERDOWN:
      input_.PointerDown(engine, event.tfinger.fingerId, event.tfinger.x * w, event.tfinger.y * h);
      break;
    case SDL_FINGERMOTION:
      input_.PointerMove(engine, event.tfinger.fingerId, event.tfinger.x * w, event.tfinger.y * h);
      break;
    case SDL_FINGERUP:
      input_.PointerUp(engine, event.tfinger.fingerId, event.tfinger.x * w, event.tfinger.y * h);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!gameInputHeld_) HandleKey(engine, event);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
      if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
          event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        minimised_ = false;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys and buttons released elsewhere never reach us: forget what was held.
        input_.SetSteerKey(-1, false);
        input_.SetSteerKey(1, false);
        input_.CancelPointers();
      }
      break;
    default:
      break;
  }
}

void Window::HandleKey(Engine& engine, const SDL_Event& event) {
  bool down = event.type == SDL_KEYDOWN;
  switch (event.key.keysym.scancode) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
      input_.SetSteerKey(-1, down);
      break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
      input_.SetSteerKey(1, down);
      break;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      if (down && !event.key.repeat) engine.PressBack();
      break;
    default:
      break;
  }
}

// ---- drawing ----

void Window::UpdateDrawableSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w != fbWidth_ || h != fbHeight_) drewFrame_ = false;
  fbWidth_ = w;
  fbHeight_ = h;
}

// Screenshots are drawn again into an offscreen buffer of the window's size: what was shown is
// gone once swapped, and keeping a copy of every frame would cost every frame.
void Window::EnsureCaptureFramebuffer() {
  if (framebuffer_ && fbWidth_ == captureWidth_ && fbHeight_ == captureHeight_) return;
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
  }
  captureWidth_ = fbWidth_;
  captureHeight_ = fbHeight_;
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, fbWidth_, fbHeight_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fbWidth_, fbHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
}

// Frames go straight to the window's back buffer.
void Window::Draw(Engine& engine) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  input_.SetWindowSize(static_cast<float>(w), static_cast<float>(h));
  UpdateDrawableSize();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  lastDrawCalls_ = DrawScene(engine);
  SDL_GL_SwapWindow(window_);
  lastDrawn_ = &engine;
  drewFrame_ = true;
}

int Window::DrawScene(Engine& engine) {
  int calls = scene_->Draw(engine, fbWidth_, fbHeight_);
  return calls + DrawWidgets(engine);
}

// What ImGui needs of the window for a frame: its size, pixels per unit, and the time since the
// last. ImGui takes no input here (the canvas is ImGuiWindowFlags_NoInputs), so nothing asks the
// display server where the pointer is.
void Window::StartUiFrame() {
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) w = h = 0;
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  if (w > 0 && h > 0)
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(fbWidth_) / static_cast<float>(w),
                                        static_cast<float>(fbHeight_) / static_cast<float>(h));
  const auto now = std::chrono::steady_clock::now();
  const float seconds = std::chrono::duration<float>(now - lastUiFrame_).count();
  io.DeltaTime = lastUiFrame_.time_since_epoch().count() > 0 && seconds > 0 ? seconds : 1.0f / 60;
  lastUiFrame_ = now;
  ImGui::NewFrame();
}

// Widgets go on the draw list of one invisible window that covers the screen.
int Window::DrawWidgets(Engine& engine) {
  StartUiFrame();
  const ImGuiIO& io = ImGui::GetIO();
  painter_->PaintSpeedLines(engine, io.DisplaySize.x, io.DisplaySize.y,
                            *ImGui::GetBackgroundDrawList());
  PaintFloatingTexts(engine, input_.canvas(), font_, io.DisplaySize.x, io.DisplaySize.y,
                     *ImGui::GetBackgroundDrawList());
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // No padding: ImGui clips a window's contents to half its padding in from each side.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##canvas", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
  painter_->PaintWidgets(engine, input_, *ImGui::GetWindowDrawList());
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  ui_->Draw(*data, fbWidth_, fbHeight_, outlines_.get());
  int calls = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
  return calls;
}

void Window::WaitForNextFrame(int targetFrameRate) {
  auto now = std::chrono::steady_clock::now();
  if (targetFrameRate <= 0) {
    nextFrame_ = now;
    return;
  }
  auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / targetFrameRate));
  auto target = nextFrame_ + period;
  if (target <= now) {
    nextFrame_ = now;  // running late: start afresh rather than rush to catch up
    return;
  }
  std::this_thread::sleep_until(target);
  nextFrame_ = target;
}

// ---- reading the frame back ----

std::vector<unsigned char> Window::CaptureRGB(int* width, int* height) {
  *width = drewFrame_ ? fbWidth_ : 0;
  *height = drewFrame_ ? fbHeight_ : 0;
  if (!drewFrame_) return {};
  // The engine's state is still that of the last frame: drawn again it gives the same picture.
  EnsureCaptureFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  DrawScene(*lastDrawn_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Read as RGBA, the one format WebGL 2 always reads, and the alpha dropped.
  const size_t columns = static_cast<size_t>(fbWidth_);
  std::vector<unsigned char> bottomUp(columns * 4 * fbHeight_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, fbWidth_, fbHeight_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::vector<unsigned char> topDown(columns * 3 * fbHeight_);
  for (int row = 0; row < fbHeight_; ++row) {
    const unsigned char* from = bottomUp.data() + (fbHeight_ - 1 - row) * columns * 4;
    unsigned char* to = topDown.data() + row * columns * 3;
    for (size_t x = 0; x < columns; ++x) std::copy_n(from + x * 4, 3, to + x * 3);
  }
  return topDown;
}

bool Window::SaveScreenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  std::vector<unsigned char> pixels = CaptureRGB(&w, &h);
  if (pixels.empty()) {
    *error = "cannot save the screenshot " + path + ": no frame has been drawn yet";
    return false;
  }
  // Written beside the target and renamed, so a failed write never leaves half a file there.
  std::string partial = path + ".partial";
  if (!stbi_write_png(partial.c_str(), w, h, 3, pixels.data(), w * 3)) {
    std::remove(partial.c_str());
    *error = "cannot write the screenshot " + path + " (is the folder there and writable?)";
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    *error = "cannot write the screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tw::desktop
