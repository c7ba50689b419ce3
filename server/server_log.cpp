/*
 * Writes log lines to standard error behind a UTC time stamp, or passes them without the stamp to
 * a sink when one is set.
 */
#include "server/server_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tw::server {

namespace {

std::mutex sinkMutex;
std::function<void(const std::string&)> sink;

}  // namespace

void SetLogSink(std::function<void(const std::string& line)> newSink) {
  std::lock_guard lock(sinkMutex);
  sink = std::move(newSink);
}

void LogLine(const std::string& line) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(sinkMutex);
  if (sink) {
    // Runs with the mutex held, so a sink must not call LogLine or SetLogSink itself.
    sink(line);
    return;
  }
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

}  // namespace tw::server
