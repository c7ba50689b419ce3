#pragma once
// A number shown as a label's text: formatted again only when the number changes, and written
// to the label only when the label shows something else, so a frame that changes nothing
// formats and allocates nothing.
#include <string>

#include "platform/engine.h"

namespace tw {

class NumberText {
 public:
  const std::string& For(long long value) {
    return For(value, [](long long v) { return std::to_string(v); });
  }
  // The text `format` makes of the number (a countdown's "4 m 59 s", say).
  template <class Format>
  const std::string& For(long long value, Format format) {
    if (!formatted_ || value != value_) {
      value_ = value;
      text_ = format(value);
      formatted_ = true;
    }
    return text_;
  }

 private:
  bool formatted_ = false;
  long long value_ = 0;
  std::string text_;
};

inline void ShowText(Text* label, const std::string& value) {
  if (label && label->text != value) label->text = value;
}

}  // namespace tw
