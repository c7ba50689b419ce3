/*
 * Flattens the widget tree into one back-to-front list and places each widget's canvas rect in the
 * window. ForWindow works out one scale and three vertical offsets, and ToScreen picks the offset
 * by the edge that EdgeOf finds. That edge is looked up from the widget's ancestors on every call,
 * so a moved or reparented widget needs no refresh.
 */
#include "platform/desktop/canvas.h"

#include <algorithm>
#include <array>

namespace tw::desktop {
namespace {

bool ById(const GameObject* a, const GameObject* b) { return a->id < b->id; }

// FullScreen must stay the last UiLayer value: CollectWidgets indexes the array by layer without a
// check.
constexpr size_t kLayerCount = static_cast<size_t>(UiLayer::FullScreen) + 1;
using WidgetsByLayer = std::array<std::vector<Widget*>, kLayerCount>;

// An inactive or template object hides its whole subtree, as it returns before reaching the
// children. The layer is passed by value, so a ScreenLayer covers its object and everything below
// until a deeper one overrides it.
void CollectWidgets(const GameObject& object, UiLayer layer, WidgetsByLayer& out) {
  if (!object.activeSelf() || object.isTemplate) return;
  if (const auto* own = object.GetComponent<ScreenLayer>()) layer = own->layer;
  std::vector<Widget*>& into = out[static_cast<size_t>(layer)];
  for (const auto& component : object.components()) {
    auto* widget = dynamic_cast<Widget*>(component.get());
    if (widget && widget->enabled) into.push_back(widget);
  }
  std::vector<GameObject*> children = object.children();
  std::sort(children.begin(), children.end(), ById);
  for (const GameObject* child : children) CollectWidgets(*child, layer, out);
}

bool IsBackdrop(const Rect& r) {
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= kCanvasWidth && r.y + r.h >= kCanvasHeight;
}

// The widget of an object that places its group: its first one that is not a backdrop. A
// backdrop fills the screen at every shape, so it says nothing of where the rest should go.
const Widget* PlacingWidget(const GameObject& object) {
  for (const auto& component : object.components())
    if (const auto* w = dynamic_cast<const Widget*>(component.get()); w && !IsBackdrop(w->rect))
      return w;
  return nullptr;
}

}  // namespace

ScreenEdge EdgeOf(const Widget& widget) {
  const Widget* group = &widget;
  // The walk goes on to the root, so the outermost ancestor with a placing widget wins; the
  // widget's own rect decides only when there is none.
  for (const GameObject* o = widget.gameObject ? widget.gameObject->parent() : nullptr; o;
       o = o->parent())
    if (const Widget* placing = PlacingWidget(*o)) group = placing;
  const Rect& r = group->rect;
  if (r.y + r.h <= kTopBandEnd) return ScreenEdge::Top;
  if (r.y >= kBottomBandStart) return ScreenEdge::Bottom;
  return ScreenEdge::Middle;
}

CanvasMapping CanvasMapping::ForWindow(float width, float height, const SafeArea& safe) {
  CanvasMapping m;
  m.windowWidth = width;
  m.windowHeight = height;
  // At least 1, so that the scale stays positive when the safe area takes up the whole window.
  float usableWidth = std::max(width - safe.left - safe.right, 1.0f);
  float usableHeight = std::max(height - safe.top - safe.bottom, 1.0f);
  m.scale = std::min(usableWidth / kCanvasWidth, usableHeight / kCanvasHeight);
  m.offsetX = safe.left + (usableWidth - kCanvasWidth * m.scale) / 2;
  // Height left over once the canvas is scaled. A 1080 x 2400 window without insets has scale 1
  // and room 480, so the tops lie at 0, 240 and 480.
  float room = usableHeight - kCanvasHeight * m.scale;
  m.topY = safe.top;
  m.middleY = safe.top + room / 2;
  m.bottomY = safe.top + room;
  return m;
}

ScreenRect CanvasMapping::ToScreen(const Rect& r, ScreenEdge edge) const {
  float top = edge == ScreenEdge::Top ? topY : edge == ScreenEdge::Bottom ? bottomY : middleY;
  return {offsetX + r.x * scale, top + r.y * scale, offsetX + (r.x + r.w) * scale,
          top + (r.y + r.h) * scale};
}

ScreenRect CanvasMapping::ToScreen(const Widget& widget) const {
  const Rect& r = widget.rect;
  ScreenRect s = ToScreen(r, EdgeOf(widget));
  // Each axis stretches by itself, and only outwards. In that 1080 x 2400 window a full backdrop
  // runs from 240 to 2160 before this and from 0 to 2400 after.
  if (r.x <= 0 && r.x + r.w >= kCanvasWidth) {
    s.x0 = std::min(s.x0, 0.0f);
    s.x1 = std::max(s.x1, windowWidth);
  }
  if (r.y <= 0 && r.y + r.h >= kCanvasHeight) {
    s.y0 = std::min(s.y0, 0.0f);
    s.y1 = std::max(s.y1, windowHeight);
  }
  return s;
}

std::vector<Widget*> WidgetsInDrawOrder(const Engine& engine) {
  std::vector<GameObject*> roots;
  for (const auto& object : engine.objects())
    if (!object->parent()) roots.push_back(object.get());
  std::sort(roots.begin(), roots.end(), ById);
  WidgetsByLayer byLayer;
  for (const GameObject* root : roots) CollectWidgets(*root, UiLayer::Hud, byLayer);
  std::vector<Widget*> widgets;
  for (const std::vector<Widget*>& layer : byLayer)
    widgets.insert(widgets.end(), layer.begin(), layer.end());
  return widgets;
}

}  // namespace tw::desktop
