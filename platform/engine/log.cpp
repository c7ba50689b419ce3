#include "platform/log.h"

#include <atomic>
#include <cstdio>

namespace tw::log {

namespace {

std::atomic<LogSink*> sink{nullptr};

void Write(bool isError, const std::string& text) {
  if (LogSink* current = sink.load()) {
    current->Write(isError, text);
    return;
  }
  // One call per line, so that lines from two threads do not interleave.
  std::fprintf(stderr, "%s: %s\n", isError ? "error" : "info", text.c_str());
}

}  // namespace

void Info(const std::string& text) { Write(false, text); }
void Error(const std::string& text) { Write(true, text); }
void SetSink(LogSink* newSink) { sink.store(newSink); }

}  // namespace tw::log
