#include "scenes/palette.h"

namespace tw::scenes {

namespace {
MaterialPtr Make(const std::string& name, Color color, bool lit = true) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->lit = lit;
  return m;
}
}  // namespace

Palette MakePalette() {
  Palette p;
  p.ball = Make("ball", {0.12f, 0.12f, 0.14f, 1});  // the first-run ball, black
  // The white road of the shop: the one a new player's first run shows, as every later run does.
  p.road = Make("road", {0.90f, 0.91f, 0.93f, 1});
  p.startRoad = p.road;
  p.obstacle = Make("obstacle", {0.93f, 0.27f, 0.30f, 1});
  p.gate = Make("gate", {0.98f, 0.55f, 0.15f, 1});
  p.gateTrack = Make("gate track", {0.98f, 0.55f, 0.15f, kGateTrackAlpha}, false);
  p.diamond = Make("diamond", {0.35f, 0.95f, 0.95f, 1});
  p.magnet = Make("magnet", {0.85f, 0.20f, 0.85f, 1});
  p.multiplier = Make("multiplier", {0.98f, 0.85f, 0.10f, 1});
  p.boost = Make("boost", {0.35f, 0.95f, 0.35f, 1});
  p.glass = Make("best score", {1, 1, 1, 0.35f}, false);
  p.shadow = Make("shadow", {0, 0, 0.05f, 0.5f}, false);
  p.graceRing = Make("grace ring", {1, 0.85f, 0.3f, 0.9f}, false);
  p.sky = Make("sky", {0.53f, 0.78f, 0.96f, 1}, false);
  p.sky->isGradient = true;
  p.sky->gradientTop = {0.25f, 0.45f, 0.85f, 1};
  return p;
}

}  // namespace tw::scenes
