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
    if (!formatted_ || value != value_) {
      value_ = value;
      text_ = std::to_string(value);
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
