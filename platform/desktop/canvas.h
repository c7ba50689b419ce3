#pragma once
// The 1080 x 1920 reference canvas that widget rects live on, fitted into the window: scaled
// uniformly and centred. Also the order widgets are drawn in, which input follows backwards.
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"

namespace tw::desktop {

constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct CanvasMapping {
  float scale = 1, offsetX = 0, offsetY = 0;

  static CanvasMapping ForWindow(float width, float height);
  ScreenRect ToScreen(const Rect& r) const {
    return {offsetX + r.x * scale, offsetY + r.y * scale, offsetX + (r.x + r.w) * scale,
            offsetY + (r.y + r.h) * scale};
  }
  float ToScreen(float canvasLength) const { return canvasLength * scale; }
};

// The enabled widgets of active objects, back to front: layer by layer (UiLayer), and within a
// layer root objects by id, each object's widgets, then its children by id. A later panel of a
// layer therefore covers all of an earlier one, and any panel of a higher layer covers both.
std::vector<Widget*> WidgetsInDrawOrder(const Engine& engine);

}  // namespace tw::desktop
