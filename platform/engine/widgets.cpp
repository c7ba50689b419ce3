#include "platform/engine/widgets.h"

#include <algorithm>

namespace tw {

void Slider::SetValueFromInput(float v) {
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
