#include "platform/desktop/touch_targets.h"

#include <algorithm>

#include "platform/desktop/input.h"

namespace tw::desktop {
namespace {

bool IsControl(const Widget* w) {
  if (dynamic_cast<const Button*>(w) || dynamic_cast<const Toggle*>(w)) return true;
  if (const auto* slider = dynamic_cast<const Slider*>(w))
    return slider->interactable || slider->steeringControl;
  return false;
}

// Whether a widget drawn after the one at `index` catches a press at (x, y), other than one
// that works `control` itself (a tile's picture passes its presses to the tile).
bool CoveredAt(const std::vector<Widget*>& widgets, size_t index, const Widget* control,
               const CanvasMapping& canvas, float x, float y) {
  for (size_t i = index + 1; i < widgets.size(); ++i) {
    const Widget* above = widgets[i];
    if (!CatchesPointer(above) || !canvas.ToScreen(*above).Contains(x, y)) continue;
    if (control && ControlOf(above->gameObject) == control) continue;
    return true;
  }
  return false;
}

}  // namespace

float LetterHeight(const Widget& widget) {
  if (const auto* text = dynamic_cast<const Text*>(&widget))
    return text->text.empty() ? 0 : text->fontSize;
  if (const auto* button = dynamic_cast<const Button*>(&widget))
    return button->label.empty() ? 0 : button->fontSize;
  if (const auto* toggle = dynamic_cast<const Toggle*>(&widget))
    return toggle->label.empty() ? 0 : toggle->rect.h * kToggleLabelShare;
  if (const auto* image = dynamic_cast<const Image*>(&widget))
    return image->glyph.empty() ? 0 : std::min(image->rect.w, image->rect.h) * kGlyphShare;
  return 0;
}

std::vector<MetWidget> WhatThePlayerMeets(const Engine& engine, const CanvasMapping& canvas) {
  std::vector<Widget*> widgets = WidgetsInDrawOrder(engine);
  std::vector<MetWidget> met;
  for (size_t i = 0; i < widgets.size(); ++i) {
    const Widget* w = widgets[i];
    const bool control = IsControl(w);
    const float letters = LetterHeight(*w);
    if (!control && letters <= 0) continue;
    ScreenRect r = canvas.ToScreen(*w);
    float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
    const Widget* owner = control ? w : ControlOf(w->gameObject);
    if (CoveredAt(widgets, i, owner, canvas, x, y)) continue;
    met.push_back({w, control, r, canvas.ToScreen(letters)});
  }
  return met;
}

std::string WidgetPath(const Widget& widget) {
  // From the panel under the screen's layer down to the widget's own object.
  std::string path;
  for (const GameObject* o = widget.gameObject; o && (o->parent() || path.empty()); o = o->parent())
    path = path.empty() ? o->name : o->name + "/" + path;
  return path;
}

}  // namespace tw::desktop
