/*
 * Passes a player's input on a button, toggle or slider first to the engine as a note, then to the
 * widget's state and its binding, and formats widget references as text.
 */
#include "platform/engine/widgets.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace tw {

namespace {
// Inputs reach the engine's observer (a run's recorder) as they reach the control.
void Note(const Widget& widget, PlayerInput input) {
  if (widget.gameObject) widget.gameObject->engine().NotePlayerInput(input);
}
}  // namespace

void Button::Press() {
  // Noted before the check, so a press on a disabled button is recorded too.
  Note(*this, {PlayerInput::Kind::Button, this});
  if (interactable && onClick) onClick();
}

void Toggle::SetFromInput(bool on) {
  Note(*this, {PlayerInput::Kind::Toggle, this, 0, on});
  if (on == isOn) return;
  // Set before the binding runs, so a handler that reads the toggle sees the new state.
  isOn = on;
  if (onValueChanged) onValueChanged(on);
}

void Slider::SetValueFromInput(float v) {
  // The note carries the raw value: with a range of 0 to 1, 1.4 is noted as 1.4 but stored as 1,
  // and a second 1.4 calls no binding.
  Note(*this, {PlayerInput::Kind::Slider, this, v});
  if (!interactable) return;  // nothing about it can be dragged
  float clamped = std::clamp(v, minValue, maxValue);
  if (clamped == value) return;
  value = clamped;
  if (onValueChanged) onValueChanged(value);
}

std::string FormatValue(const Text* t) { return t ? Quote(t->text) : "none"; }
std::string FormatValue(const Button* b) {
  return b ? (b->interactable ? "enabled" : "disabled") : "none";
}
std::string FormatValue(const Slider* s) { return s ? FormatValue(s->value) : "none"; }
std::string FormatValue(const Toggle* t) { return t ? FormatValue(t->isOn) : "none"; }
std::string FormatValue(const Image* i) { return FormatComponentRef(i); }

}  // namespace tw
