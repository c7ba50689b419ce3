#pragma once
// The screen: its size, where it draws a widget, a copy of what was drawn, PNG encoding and the
// app's temporary cache folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/widgets.h"

namespace tw {

// 8-bit red, green and blue per pixel, top row first, no alpha.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Where the window draws `widget`, in window units; nullopt without a window. A screen
  // taller than 9:16 keeps each group of widgets to its own edge, so two widgets' canvas rects
  // alone do not say where one is drawn as seen from the other.
  virtual std::optional<Rect> WhereDrawn(const Widget& /*widget*/) const { return std::nullopt; }
  // Copies the rectangle (0, 0, width, height) of what has been drawn. Without a picture (no
  // window, nothing drawn yet) returns nullopt and says why in `error`.
  virtual std::optional<RgbImage> Capture(int width, int height, std::string* error) = 0;
  // PNG bytes of the image; empty when it cannot be encoded.
  virtual std::vector<unsigned char> EncodeToPNG(const RgbImage& image) = 0;
  virtual std::filesystem::path temporaryCachePath() const = 0;
};

}  // namespace tw
