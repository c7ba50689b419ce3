#include "platform/desktop/canvas.h"

#include <algorithm>
#include <array>

namespace tw::desktop {
namespace {

bool ById(const GameObject* a, const GameObject* b) { return a->id < b->id; }

constexpr size_t kLayerCount = static_cast<size_t>(UiLayer::FullScreen) + 1;
using WidgetsByLayer = std::array<std::vector<Widget*>, kLayerCount>;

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

}  // namespace

CanvasMapping CanvasMapping::ForWindow(float width, float height) {
  CanvasMapping m;
  m.scale = std::min(width / kCanvasWidth, height / kCanvasHeight);
  m.offsetX = (width - kCanvasWidth * m.scale) / 2;
  m.offsetY = (height - kCanvasHeight * m.scale) / 2;
  return m;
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
