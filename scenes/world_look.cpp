#include "scenes/world_look.h"

#include <algorithm>

#include "platform/engine/contrast.h"
#include "platform/engine/lighting.h"

namespace tw::scenes {

namespace {

// Safety orange and yellow read on the black, blue and red roads; deep red and purple on white.
constexpr HazardColors kOnDarkRoads{{1.0f, 0.64f, 0.16f, 1}, {1.0f, 0.90f, 0.30f, 1}};
constexpr HazardColors kOnLightRoads{{0.70f, 0.05f, 0.10f, 1}, {0.45f, 0.10f, 0.55f, 1}};

}  // namespace

float WeakestFaceContrast(const Color& hazard, const Color& road) {
  const Vec3 up{0, 1, 0};
  const Color roadTop = Shaded(road, SunlightOn(up));
  float weakest = 21;
  for (const Vec3& face : {up, Vec3{0, 0, -1}, Vec3{-1, 0, 0}, Vec3{1, 0, 0}})
    weakest = std::min(weakest, ContrastRatio(Shaded(hazard, SunlightOn(face)), roadTop));
  return weakest;
}

HazardColors HazardColorsFor(const Color& road) {
  auto weakest = [&road](const HazardColors& c) {
    return std::min(WeakestFaceContrast(c.obstacle, road), WeakestFaceContrast(c.gate, road));
  };
  return weakest(kOnDarkRoads) >= weakest(kOnLightRoads) ? kOnDarkRoads : kOnLightRoads;
}

void HazardTint::Start() {
  const MeshRenderer* surface = road ? road->GetComponent<MeshRenderer>() : nullptr;
  if (!surface || !surface->material) return;
  HazardColors colors = HazardColorsFor(surface->material->color);
  if (obstacle) obstacle->color = colors.obstacle;
  if (gate) gate->color = colors.gate;
  // The track in the gate's colour, as faint as it was made.
  if (gateTrack)
    gateTrack->color = {colors.gate.r, colors.gate.g, colors.gate.b, gateTrack->color.a};
}

}  // namespace tw::scenes
