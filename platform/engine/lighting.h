#pragma once
// How the world is lit: one sun and an even ambient light. The renderer shades with these
// numbers, and the scenes use them to choose colours that still read once a face is shaded.
#include <algorithm>

#include "platform/engine/math.h"

namespace tw {

// Towards the sun, normalised: high up, a little to the right and behind the camera.
inline constexpr Vec3 kSunDirection{0.3041f, 0.8687f, -0.3909f};
// The share of a surface's colour that every face gets; the sun adds the rest on faces that
// look at it. Kept high so the faces turned away still read clearly against the road.
inline constexpr float kAmbientLight = 0.7f;

// The factor a lit face of this normal multiplies its colour by (1 for a face towards the sun).
inline float SunlightOn(const Vec3& normal) {
  float facing =
      normal.x * kSunDirection.x + normal.y * kSunDirection.y + normal.z * kSunDirection.z;
  return kAmbientLight + (1 - kAmbientLight) * std::max(facing, 0.0f);
}

inline Color Shaded(const Color& c, float factor) {
  return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

}  // namespace tw
