/*
 * Draws each live pop as outlined text above its projected world point. Position, size and opacity
 * are all worked out from the pop's age at the engine's current time, so nothing is stored between
 * frames and expired pops are merely skipped here, not removed.
 */
#include "platform/desktop/floating_texts.h"

#include <algorithm>

#include "platform/desktop/scene_renderer.h"
#include "platform/engine/render.h"

namespace tw::desktop {

namespace {

ImU32 ToImColor(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

}  // namespace

void PaintFloatingTexts(const Engine& engine, const CanvasMapping& canvas, ImFont* font,
                        float width, float height, ImDrawList& list) {
  const FloatingTexts* texts = engine.FindObjectOfType<FloatingTexts>();
  if (!texts || !texts->enabled || texts->pops.empty() || texts->duration <= 0) return;
  CameraView camera = FindCameraView(engine);
  double now = engine.time();
  Vec3 origin = texts->anchor ? texts->anchor->position() : Vec3{};
  for (const FloatingTexts::Pop& pop : texts->pops) {
    // Age as a fraction of the lifetime; the early return on a duration of zero or less keeps this
    // division valid.
    float age = static_cast<float>(now - pop.startedAt) / texts->duration;
    if (age < 0 || age > 1) continue;
    float x = 0, y = 0;
    if (!camera.ToPixels(origin + pop.at, width, height, &x, &y)) continue;
    // Out quickly and slowing down; a little larger at first, as if it popped out.
    float eased = 1 - (1 - age) * (1 - age);
    // Halfway through, the text has made 75% of its rise and still has 75% of its opacity.
    float alpha = 1 - age * age;
    // Starts at 1.35 times the size and is back to normal at a sixth of the lifetime.
    float size = canvas.ToScreen(texts->fontSize) * (1 + 0.35f * std::max(0.0f, 1 - age * 6));
    ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, pop.text.c_str());
    ImVec2 at(x - extent.x / 2, y - extent.y - canvas.ToScreen(texts->rise) * eased);
    float edge = std::max(1.0f, size * 0.06f);
    ImU32 outline = ToImColor({0.05f, 0.06f, 0.12f, 1}, alpha * 0.8f);
    for (float dx : {-edge, edge})
      for (float dy : {-edge, edge})
        list.AddText(font, size, {at.x + dx, at.y + dy}, outline, pop.text.c_str());
    list.AddText(font, size, at, ToImColor(texts->color, alpha), pop.text.c_str());
  }
}

}  // namespace tw::desktop
