#pragma once
// Places the game's log lines go to (see platform/log.h).
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/log.h"

namespace tw {

// The log file's name inside the data folder.
inline constexpr char kLogFileName[] = "tarnwick.log";

// Appends "YYYY-MM-DD HH:MM:SS info|error TEXT" lines to a file and writes each line to stderr
// too. Each line reaches the file before Write returns, so a crash keeps what led up to it.
class FileAndStderrSink : public LogSink {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened for appending.
  explicit FileAndStderrSink(const std::filesystem::path& file);
  ~FileAndStderrSink() override;
  FileAndStderrSink(const FileAndStderrSink&) = delete;
  FileAndStderrSink& operator=(const FileAndStderrSink&) = delete;

  void Write(bool isError, const std::string& text) override;

 private:
  std::mutex mutex_;
  std::FILE* file_;
};

// Sends every line to two sinks, first to `first`.
class TeeSink : public LogSink {
 public:
  TeeSink(LogSink& first, LogSink& second) : first_(first), second_(second) {}
  void Write(bool isError, const std::string& text) override {
    first_.Write(isError, text);
    second_.Write(isError, text);
  }

 private:
  LogSink& first_;
  LogSink& second_;
};

}  // namespace tw
