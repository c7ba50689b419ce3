#pragma once
// The 1080 x 1920 reference canvas that widget rects live on, fitted into the window: scaled
// uniformly to fit inside the window's safe area (clear of a phone's notch and home bar) and
// centred across. A window taller than 9:16 has room above and below the canvas: each group of
// widgets keeps to its edge of the screen (ScreenEdge), and a rect as wide or as tall as the
// whole canvas (a backdrop, a full-screen ad) reaches the window's edges, so nothing leaves a
// band. Also the order widgets are drawn in, which input follows backwards.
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

// The window's edges that a phone's notch, rounded corners or home bar cover, in window units.
struct SafeArea {
  float top = 0, right = 0, bottom = 0, left = 0;
};

// Which edge of a tall screen a group of widgets keeps to. A group is an object with widgets and
// everything below it; its first widget's rect decides: one that ends in the top band of the
// canvas stays at the top (the bars of buttons and counters), one that starts in the bottom
// band at the bottom (the steering slider, toasts), anything else in the middle with the
// canvas (panels, titles, the menu). A backdrop as big as the canvas fills every screen and
// decides nothing: the parts over it are groups of their own (a page's close control keeps to
// the top).
enum class ScreenEdge { Top, Middle, Bottom };
constexpr float kTopBandEnd = 250, kBottomBandStart = 1600;
ScreenEdge EdgeOf(const Widget& widget);

struct CanvasMapping {
  float scale = 1, offsetX = 0;
  float topY = 0, middleY = 0, bottomY = 0;  // where the canvas' top lies for each edge
  float windowWidth = 0, windowHeight = 0;

  static CanvasMapping ForWindow(float width, float height, const SafeArea& safe = {});
  ScreenRect ToScreen(const Rect& r, ScreenEdge edge = ScreenEdge::Middle) const;
  // Where a widget is drawn and pressed: its group's edge, stretched to the window's edges
  // when it spans the whole canvas that way.
  ScreenRect ToScreen(const Widget& widget) const;
  float ToScreen(float canvasLength) const { return canvasLength * scale; }
};

// The enabled widgets of active objects, back to front: layer by layer (UiLayer), and within a
// layer root objects by id, each object's widgets, then its children by id. A later panel of a
// layer therefore covers all of an earlier one, and any panel of a higher layer covers both.
std::vector<Widget*> WidgetsInDrawOrder(const Engine& engine);

}  // namespace tw::desktop
