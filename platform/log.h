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

// While it lives, this thread's lines go to `sink` instead (a replayed run writes to no log).
class ThreadSinkScope {
 public:
  explicit ThreadSinkScope(LogSink* sink);
  ~ThreadSinkScope();
  ThreadSinkScope(const ThreadSinkScope&) = delete;
  ThreadSinkScope& operator=(const ThreadSinkScope&) = delete;

 private:
  LogSink* previous_;
};
}  // namespace log

}  // namespace tw
