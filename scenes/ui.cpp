/*
 * Creates the screen layers and the basic widgets for the scene builders. Each widget helper makes
 * an object under the given parent, adds the component, fills in its fields and returns a
 * reference to it, so a caller can go on setting what the helper has no parameter for, such as a
 * button's font size. The widget's object is reached through the component's gameObject.
 */
#include "scenes/ui.h"

namespace tw::scenes {

namespace {
GameObject* CreateLayer(Engine& e, const std::string& name, UiLayer layer) {
  GameObject& root = e.CreateObject(name);
  root.AddComponent<ScreenLayer>().layer = layer;
  return &root;
}
}  // namespace

// The order must follow the members of Layers: all three are plain GameObject pointers, so a swap
// would still compile and put widgets on the wrong layer.
Layers CreateLayers(Engine& e) {
  return {CreateLayer(e, "HudLayer", UiLayer::Hud), CreateLayer(e, "PanelLayer", UiLayer::Panels),
          CreateLayer(e, "MessageLayer", UiLayer::Messages)};
}

Text& AddText(Engine& e, GameObject* parent, const std::string& name, const std::string& text,
              Rect rect, float fontSize, Color color) {
  GameObject& o = e.CreateObject(name, parent);
  Text& t = o.AddComponent<Text>();
  t.rect = rect;
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

// Copies the colours alone, leaving label, size and state as they are, so it can also restyle an
// existing button. A colour added to ButtonStyle has to be copied here too.
void ApplyStyle(Button& button, const ButtonStyle& style) {
  button.normalColor = style.normal;
  button.pressedColor = style.pressed;
  button.disabledColor = style.disabled;
  button.selectedColor = style.selected;
  button.textColor = style.text;
  button.disabledTextColor = style.disabledText;
  button.selectedTextColor = style.selectedText;
}

Button& AddButton(Engine& e, GameObject* parent, const std::string& name, const std::string& label,
                  Rect rect, std::function<void()> onClick, const ButtonStyle& style) {
  GameObject& o = e.CreateObject(name, parent);
  Button& b = o.AddComponent<Button>();
  b.rect = rect;
  b.label = label;
  b.onClick = std::move(onClick);
  ApplyStyle(b, style);
  return b;
}

// Both images sit on one object, so the dimming appears and goes with the card. The dimming covers
// the whole canvas whatever `rect` is. The card is what is returned, so a caller that lays out
// rows from the result's rectangle gets the window and not the full screen.
Image& AddWindow(Engine& e, GameObject* parent, const std::string& name, Rect rect, Color color) {
  GameObject& o = e.CreateObject(name, parent);
  Image& dim = o.AddComponent<Image>();
  dim.rect = {0, 0, kCanvasWidth, kCanvasHeight};
  dim.color = kDimmedWorld;
  Image& card = o.AddComponent<Image>();
  card.rect = rect;
  card.color = color;
  return card;
}

Image& AddPanel(Engine& e, GameObject* parent, const std::string& name, Rect rect, Color color) {
  GameObject& o = e.CreateObject(name, parent);
  Image& i = o.AddComponent<Image>();
  i.rect = rect;
  i.color = color;
  return i;
}

// The value is stored as given, with no clamping here, so the caller keeps it between `min` and
// `max`.
Slider& AddSlider(Engine& e, GameObject* parent, const std::string& name, Rect rect, float min,
                  float max, float value, Color fill) {
  GameObject& o = e.CreateObject(name, parent);
  Slider& s = o.AddComponent<Slider>();
  s.rect = rect;
  s.minValue = min;
  s.maxValue = max;
  s.value = value;
  s.fillColor = fill;
  return s;
}

}  // namespace tw::scenes
