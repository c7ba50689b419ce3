#pragma once
// The local wall-clock time as text, for log lines and the names of files moved aside.
#include <ctime>
#include <string>

namespace tw {

// `format` as for strftime, e.g. "%Y-%m-%d %H:%M:%S".
inline std::string LocalTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace tw
