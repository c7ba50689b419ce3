#include "platform/log.h"

#include <atomic>
#include <cstdio>

#include "platform/printable_text.h"

namespace tw::log {

namespace {

std::atomic<LogSink*> sink{nullptr};
thread_local LogSink* threadSink = nullptr;

void Write(bool isError, const std::string& text) {
  // Log lines quote what came from outside (a layout's name, a push message's sender): every
  // sink gets them as plain text.
  const std::string shown = PrintableText(text);
  if (threadSink) {
    threadSink->Write(isError, shown);
    return;
  }
  if (LogSink* current = sink.load()) {
    current->Write(isError, shown);
    return;
  }
  // One call per line, so that lines from two threads do not interleave.
  std::fprintf(stderr, "%s: %s\n", isError ? "error" : "info", shown.c_str());
}

}  // namespace

void Info(const std::string& text) { Write(false, text); }
void Error(const std::string& text) { Write(true, text); }
void SetSink(LogSink* newSink) { sink.store(newSink); }

ThreadSinkScope::ThreadSinkScope(LogSink* sink) : previous_(threadSink) { threadSink = sink; }
ThreadSinkScope::~ThreadSinkScope() { threadSink = previous_; }

}  // namespace tw::log
