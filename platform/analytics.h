#pragma once
// The analytics service: named events with one integer parameter. Fire and forget.
#include <string>

namespace tw {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogEvent(const std::string& name, const std::string& parameter, int value) = 0;
};

}  // namespace tw
