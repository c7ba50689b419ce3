#pragma once
// How far apart two colours read to the eye: the relative luminance of sRGB colours and the
// contrast ratio between two of them (1:1 for the same colour, 21:1 for black on white), as
// accessibility guidelines measure text and shapes against what is behind them.
#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"

namespace tw {

inline float RelativeLuminance(const Color& c) {
  auto linear = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

inline float ContrastRatio(const Color& a, const Color& b) {
  float la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace tw
