// The screen: the window's drawn frame when there is a window; headless there is nothing to
// capture, and a capture says so. Temporary files go to the data folder's cache/.
#include "app/service_installers.h"
#include "app/session.h"
#include "platform/screen.h"

#ifdef TW_HAVE_WINDOW
#include "platform/sdk/desktop/desktop_sdk.h"
#endif

namespace tw::app {
namespace {

// Passes size, placement and capture queries to the session's window front end, and answers for
// itself when that pointer is null: 0x0, nullopt, or a failed capture with a message.
// InstallScreen builds it from the context's window and data folder, so both must be set by then.
class SessionScreen : public Screen {
 public:
  SessionScreen(WindowFrontEnd* window, std::filesystem::path cache)
      : window_(window), cache_(std::move(cache)) {}

  int width() const override { return Size().first; }
  int height() const override { return Size().second; }
  std::optional<Rect> WhereDrawn(const Widget& widget) const override {
    if (!window_) return std::nullopt;
    return window_->OnScreen(widget);
  }

  // Every failure writes through `error` unchecked, so callers must pass a valid pointer.
  std::optional<RgbImage> Capture(int width, int height, std::string* error) override {
    if (!window_) {
      *error = "there is no window, so nothing is drawn to capture";
      return std::nullopt;
    }
    RgbImage frame;
    frame.pixels = window_->CaptureRGB(&frame.width, &frame.height);
    if (frame.pixels.empty()) {
      *error = "nothing has been drawn yet";
      return std::nullopt;
    }
    // Frames are never scaled: asking for 800x600 from a 1024x768 frame fails with "the window is
    // 1024x768, not 800x600".
    if (frame.width != width || frame.height != height) {
      *error = "the window is " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
               ", not " + std::to_string(width) + "x" + std::to_string(height);
      return std::nullopt;
    }
    return frame;
  }

  std::vector<unsigned char> EncodeToPNG(const RgbImage& image) override {
#ifdef TW_HAVE_WINDOW
    return sdk::desktop::EncodePNG(image);
#else
    // Without window support, an empty result means no PNG was made.
    return {};
#endif
  }

  std::filesystem::path temporaryCachePath() const override { return cache_; }

 private:
  std::pair<int, int> Size() const {
    int w = 0, h = 0;
    if (window_) window_->DrawableSize(&w, &h);
    return {w, h};
  }

  // Borrowed; OpenSession::Parts declares the window before the service context, so it is
  // destroyed later.
  WindowFrontEnd* window_;
  std::filesystem::path cache_;
};

}  // namespace

void InstallScreen(ServiceContext& ctx) {
  // Only the path is formed here; no folder is created.
  ctx.services.screen = &ctx.Own<SessionScreen>(ctx.window, ctx.dataDir / "cache");
}

}  // namespace tw::app
