#include "platform/desktop/canvas.h"

#include <algorithm>

namespace tw::desktop {
namespace {

bool ById(const GameObject* a, const GameObject* b) { return a->id < b->id; }

void CollectWidgets(const GameObject& object, std::vector<Widget*>& out) {
  if (!object.activeSelf() || object.isTemplate) return;
  for (const auto& component : object.components()) {
    auto* widget = dynamic_cast<Widget*>(component.get());
    if (widget && widget->enabled) out.push_back(widget);
  }
  std::vector<GameObject*> children = object.children();
  std::sort(children.begin(), children.end(), ById);
  for (const GameObject* child : children) CollectWidgets(*child, out);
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
  std::vector<Widget*> widgets;
  for (const GameObject* root : roots) CollectWidgets(*root, widgets);
  return widgets;
}

}  // namespace tw::desktop
