#pragma once
// The game's log: two levels, fixed texts with values appended.
#include <string>

namespace tw {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(bool isError, const std::string& text) = 0;
};

namespace log {
void Info(const std::string& text);
void Error(const std::string& text);
// Where the lines go; the app sets it. With none set, lines go to stderr.
void SetSink(LogSink* sink);
}  // namespace log

}  // namespace tw
