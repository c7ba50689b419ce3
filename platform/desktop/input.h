#pragma once
// Turns pointer and key input into widget actions, the way a phone player would expect:
// - a press and release on a Button calls Button::Press (a press that slides off cancels);
// - a press on a Slider drags it; a Toggle flips on release;
// - a drag on the lower third of the screen, where no widget takes it, steers the slider that
//   has `steeringControl` by how far the finger moves: a third of the window's width crosses
//   its whole range. Pressing alone moves nothing. A press on that slider's knob drags the knob
//   under the finger; elsewhere on the slider it steers as the lower third does;
// - arrow keys and A/D move the steering slider smoothly.
// The topmost widget under the finger gets the press. Text never catches it; an Image does when
// it can be seen, and passes it to a Button, Slider or Toggle on its object or above it.
#include <map>

#include "platform/desktop/canvas.h"
#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"

namespace tw::desktop {

constexpr float kKeySteerUnitsPerSecond = 12.0f;
// The share of the window's width a finger moves to steer from one end of the range to the other.
constexpr float kSteerDragShareOfWidth = 1.0f / 3;

class InputRouter {
 public:
  // Pointer positions are in window coordinates; several pointers (fingers) may be down at once.
  void PointerDown(const Engine& engine, long long pointer, float x, float y);
  void PointerMove(const Engine& engine, long long pointer, float x, float y);
  void PointerUp(const Engine& engine, long long pointer, float x, float y);
  void CancelPointers() { captures_.clear(); }

  // Held steering keys: -1 is left, +1 is right.
  void SetSteerKey(int direction, bool held);
  // Moves the steering slider by the held keys over `seconds`.
  void ApplyKeySteering(const Engine& engine, float seconds);

  void SetWindowSize(float width, float height);
  // The window's edges kept clear of widgets (a phone's notch and home bar).
  void SetSafeArea(const SafeArea& safe);
  const CanvasMapping& canvas() const { return canvas_; }
  // The button that a pointer holds down while it is over it (drawn pressed).
  bool IsHeldDown(const Widget* widget) const;

 private:
  enum class Target { None, Button, Slider, Toggle, Steering };
  struct Capture {
    Target target = Target::None;
    Widget* widget = nullptr;
    bool over = true;  // the pointer is still over the widget it pressed
    // Steering follows the finger's movement from its last x: slider units per pixel moved.
    float fromX = 0, unitsPerPixel = 0;
  };

  Capture Hit(const std::vector<Widget*>& widgets, float x, float y) const;
  Capture Steer(Slider* slider, float x, float y, bool onSlider) const;
  void Drag(Capture& capture, float x);
  static bool IsLive(const std::vector<Widget*>& widgets, const Widget* widget);

  CanvasMapping canvas_;
  float windowWidth_ = 1, windowHeight_ = 1;
  SafeArea safe_;
  std::map<long long, Capture> captures_;
  bool leftHeld_ = false, rightHeld_ = false;
};

// Whether a widget stops a press from reaching what lies beneath it.
bool CatchesPointer(const Widget* w);
// The control a press on `object` works: its own Button, Slider or Toggle, or its parents'.
Widget* ControlOf(const GameObject* object);

// The active steering slider, if the scene has one.
Slider* FindSteeringSlider(const std::vector<Widget*>& widgets);

}  // namespace tw::desktop
