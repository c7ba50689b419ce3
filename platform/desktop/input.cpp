/*
 * Follows each pointer from press to release through a capture made once, at the press. Hit finds
 * the topmost widget that catches the point and the control behind it; later moves and the release
 * act on that control, not on what lies under the pointer by then. Sliders change during the drag,
 * while buttons and toggles wait for the release. Captures hold plain widget pointers, so moves
 * and releases first look the widget up in the current draw list. Held keys move the same steering
 * slider by elapsed time.
 */
#include "platform/desktop/input.h"

#include <algorithm>
#include <cmath>

namespace tw::desktop {

// Only the type counts for controls: a slider that is not interactable still blocks what lies
// under it.
bool CatchesPointer(const Widget* w) {
  if (dynamic_cast<const Button*>(w) || dynamic_cast<const Slider*>(w) ||
      dynamic_cast<const Toggle*>(w))
    return true;
  if (const auto* image = dynamic_cast<const Image*>(w)) return image->color.a > 0;
  return false;
}

Widget* ControlOf(const GameObject* object) {
  // Goes from the object up through its parents, so the nearest control wins. A disabled control
  // is skipped and the search goes on above it.
  for (; object; object = object->parent()) {
    for (const auto& component : object->components()) {
      auto* w = dynamic_cast<Widget*>(component.get());
      if (!w || !w->enabled) continue;
      if (dynamic_cast<Button*>(w) || dynamic_cast<Slider*>(w) || dynamic_cast<Toggle*>(w))
        return w;
    }
  }
  return nullptr;
}

Slider* FindSteeringSlider(const std::vector<Widget*>& widgets) {
  for (Widget* w : widgets)
    if (auto* slider = dynamic_cast<Slider*>(w); slider && slider->steeringControl) return slider;
  return nullptr;
}

void InputRouter::SetWindowSize(float width, float height) {
  // Kept at 1 or more, so the canvas mapping never gets an empty window and the steering width in
  // Steer stays above zero.
  windowWidth_ = std::max(width, 1.0f);
  windowHeight_ = std::max(height, 1.0f);
  canvas_ = CanvasMapping::ForWindow(windowWidth_, windowHeight_, safe_);
}

void InputRouter::SetSafeArea(const SafeArea& safe) {
  safe_ = safe;
  canvas_ = CanvasMapping::ForWindow(windowWidth_, windowHeight_, safe_);
}

// Compares addresses only and never looks inside `widget`, which may already have been destroyed.
bool InputRouter::IsLive(const std::vector<Widget*>& widgets, const Widget* widget) {
  return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

InputRouter::Capture InputRouter::Hit(const std::vector<Widget*>& widgets, float x, float y) const {
  // Backwards through the draw order, since what is drawn last lies on top.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    Widget* w = *it;
    if (!CatchesPointer(w) || !canvas_.ToScreen(*w).Contains(x, y)) continue;
    Widget* control = ControlOf(w->gameObject);
    if (auto* slider = dynamic_cast<Slider*>(control))
      return slider->steeringControl ? Steer(slider, x, y, true) : Capture{Target::Slider, slider};
    if (dynamic_cast<Button*>(control)) return {Target::Button, control};
    if (dynamic_cast<Toggle*>(control)) return {Target::Toggle, control};
    return {};  // a panel: the press stops here
  }
  // Window y grows downwards: in a window 900 high this starts at y = 600.
  if (y >= windowHeight_ * 2 / 3) {
    if (Slider* steering = FindSteeringSlider(widgets)) return Steer(steering, x, y, false);
  }
  return {};
}

// A drag that moves the steering slider by the finger's movement, never to where it is: a
// grabbed knob keeps under the finger, any other press crosses the range in a third of the width.
InputRouter::Capture InputRouter::Steer(Slider* slider, float x, float y, bool onSlider) const {
  ScreenRect r = canvas_.ToScreen(*slider);
  float range = slider->maxValue - slider->minValue;
  // An empty range puts the knob at the left end instead of dividing by zero.
  float fraction = range != 0 ? (slider->value - slider->minValue) / range : 0;
  float knobX = r.x0 + r.width() * std::clamp(fraction, 0.0f, 1.0f);
  // The knob is taken to reach one slider height to each side of its centre. On a slider 300 wide
  // and 40 high from x = 100, at half its range, the centre is 250 and x from 210 to 290 grabs it.
  bool onKnob = onSlider && std::abs(x - knobX) <= r.height() && y >= r.y0 && y < r.y1;
  float pixels = onKnob ? r.width() : windowWidth_ * kSteerDragShareOfWidth;
  Capture capture{Target::Steering, slider};
  capture.fromX = x;
  // For a range of 6 in a window 900 wide, a press off the knob gets 6 / 300 = 0.02 units a pixel.
  capture.unitsPerPixel = pixels > 0 ? range / pixels : 0;
  return capture;
}

void InputRouter::PointerDown(const Engine& engine, long long pointer, float x, float y) {
  // A press that hits nothing is stored too, as Target::None, so this pointer's later moves do
  // nothing.
  Capture& capture = captures_[pointer] = Hit(WidgetsInDrawOrder(engine), x, y);
  Drag(capture, x);
}

void InputRouter::PointerMove(const Engine& engine, long long pointer, float x, float y) {
  auto it = captures_.find(pointer);
  if (it == captures_.end()) return;
  Capture& capture = it->second;
  if (capture.target == Target::None) return;
  // Must come before any use of the widget, as the pointer may dangle.
  if (!IsLive(WidgetsInDrawOrder(engine), capture.widget)) {
    capture = {};  // hidden or destroyed under the finger
    return;
  }
  capture.over = canvas_.ToScreen(*capture.widget).Contains(x, y);
  Drag(capture, x);
}

void InputRouter::PointerUp(const Engine& engine, long long pointer, float x, float y) {
  auto it = captures_.find(pointer);
  if (it == captures_.end()) return;
  Capture capture = it->second;
  // Erased before the action, with a copy kept, so that whatever the press sets off finds this
  // pointer already up.
  captures_.erase(it);
  if (capture.target != Target::Button && capture.target != Target::Toggle) return;
  if (!IsLive(WidgetsInDrawOrder(engine), capture.widget)) return;
  if (!canvas_.ToScreen(*capture.widget).Contains(x, y)) return;  // slid off: cancelled
  if (auto* button = dynamic_cast<Button*>(capture.widget)) button->Press();
  if (auto* toggle = dynamic_cast<Toggle*>(capture.widget)) toggle->SetFromInput(!toggle->isOn);
}

void InputRouter::Drag(Capture& capture, float x) {
  auto* slider = dynamic_cast<Slider*>(capture.widget);
  // Buttons, toggles and the null widget of a missed press all end here.
  if (!slider || !slider->interactable) return;
  if (capture.target == Target::Steering) {
    // From the slider's own value each time, so that keys or the game moving it meanwhile are
    // kept, and turning back at an end moves the ball at once.
    float moved = (x - capture.fromX) * capture.unitsPerPixel;
    // Moved along each time, so the next event adds only the movement since this one.
    capture.fromX = x;
    slider->SetValueFromInput(
        std::clamp(slider->value + moved, slider->minValue, slider->maxValue));
  } else if (capture.target == Target::Slider) {
    ScreenRect r = canvas_.ToScreen(*slider);
    float fraction = std::clamp(r.width() > 0 ? (x - r.x0) / r.width() : 0, 0.0f, 1.0f);
    slider->SetValueFromInput(slider->minValue + fraction * (slider->maxValue - slider->minValue));
  }
}

void InputRouter::SetSteerKey(int direction, bool held) {
  (direction < 0 ? leftHeld_ : rightHeld_) = held;
}

void InputRouter::ApplyKeySteering(const Engine& engine, float seconds) {
  // Both keys held together cancel out.
  int direction = (rightHeld_ ? 1 : 0) - (leftHeld_ ? 1 : 0);
  if (direction == 0 || seconds <= 0) return;
  Slider* slider = FindSteeringSlider(WidgetsInDrawOrder(engine));
  if (!slider || !slider->interactable) return;
  // At 12 units a second, a frame of 1/60 s moves the slider by 0.2.
  float v = slider->value + direction * kKeySteerUnitsPerSecond * seconds;
  slider->SetValueFromInput(std::clamp(v, slider->minValue, slider->maxValue));
}

bool InputRouter::IsHeldDown(const Widget* widget) const {
  for (const auto& [pointer, capture] : captures_)
    if (capture.widget == widget && capture.over) return true;
  return false;
}

}  // namespace tw::desktop
