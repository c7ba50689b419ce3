#pragma once
// UI widgets. They hold state only; the window draws them from it and calls their bindings.
// Positions are on a 1080 x 1920 reference canvas (origin top left), scaled to the window.
#include <functional>
#include <string>

#include "platform/engine/object.h"

namespace tw {

struct Rect {
  float x = 0, y = 0, w = 100, h = 100;  // top-left corner and size on the reference canvas
};

class Widget : public Component {
 public:
  Rect rect;
};

// The layers of the screen, bottom to top, the same in every scene; the 3D world lies below
// them all. Widgets are drawn layer by layer, and a press goes to the topmost widget under it, so
// a message always opens above the window that asked for it and the ad above everything.
enum class UiLayer { Hud, Panels, Messages, FullScreen };

// Puts the widgets of its object and of the object's children in a layer. An object without one
// is in its parent's layer; a root object without one is in the HUD.
class ScreenLayer : public ComponentBase<ScreenLayer> {
 public:
  UiLayer layer = UiLayer::Hud;
};

// The base of each widget class: a Widget with its copy, reference and type hooks.
template <class T>
using WidgetBase = ComponentBase<T, Widget>;

class Text : public WidgetBase<Text> {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 48;  // on the reference canvas
  bool centered = true;
  bool outline = false;    // the outline effect's switch
  bool animation = false;  // the pulse animation's switch
};

// A button has four looks: normal, pressed (held under the finger), disabled (not interactable)
// and selected (the chosen item, the open tab). Each has its face colour; the label has one
// colour on the normal, pressed and selected faces and one on the disabled face.
class Button : public WidgetBase<Button> {
 public:
  std::string label;
  bool interactable = true;
  bool selected = false;
  Color normalColor{0.13f, 0.40f, 0.80f, 1};
  Color pressedColor{0.09f, 0.30f, 0.62f, 1};
  Color disabledColor{0.22f, 0.24f, 0.30f, 1};
  Color selectedColor{0.98f, 0.78f, 0.20f, 1};
  Color textColor{1, 1, 1, 1};
  Color selectedTextColor{0.08f, 0.09f, 0.16f, 1};
  Color disabledTextColor{0.70f, 0.72f, 0.78f, 1};
  float fontSize = 44;
  std::function<void()> onClick;  // the binding made in the scene

  // A press: calls the binding only when the button is usable.
  void Press();
};

// A slider the player can move has a knob; one that is not interactable is drawn as a progress
// bar, since nothing about it can be dragged, except the steering slider, which is only dimmed
// while the ball cannot be steered.
class Slider : public WidgetBase<Slider> {
 public:
  float minValue = 0, maxValue = 1;
  float value = 0;
  bool interactable = true;
  bool steeringControl =
      false;  // the run's steering slider: the window also steers it by drag and keys
  Color fillColor{0.95f, 0.75f, 0.2f, 1};
  std::function<void(float)> onValueChanged;  // the binding made in the scene

  // Sets the value as the player's finger would: clamped to the range, binding called on change;
  // a slider that is not interactable does not move.
  void SetValueFromInput(float v);
};

class Image : public WidgetBase<Image> {
 public:
  Color color{1, 1, 1, 1};
  float fillAmount = 1;  // 0..1, radial fill
  bool radialFill = false;
  std::string glyph;  // a short symbol drawn in the middle (marks, icons)
};

class Toggle : public WidgetBase<Toggle> {
 public:
  std::string label;
  bool isOn = true;
  std::function<void(bool)> onValueChanged;
  void SetFromInput(bool on);
};

// How scripts print widget references.
std::string FormatValue(const Text* t);
std::string FormatValue(const Button* b);
std::string FormatValue(const Slider* s);
std::string FormatValue(const Toggle* t);
std::string FormatValue(const Image* i);

}  // namespace tw
