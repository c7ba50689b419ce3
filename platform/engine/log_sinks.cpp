#include "platform/engine/log_sinks.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/engine/local_time.h"

namespace tw {

namespace {

std::string LocalTime() { return LocalTimeText("%Y-%m-%d %H:%M:%S"); }

}  // namespace

FileAndStderrSink::FileAndStderrSink(const std::filesystem::path& file)
    : file_(std::fopen(file.c_str(), "a")) {
  if (!file_)
    throw std::runtime_error("cannot open log file " + file.string() + ": " + std::strerror(errno));
}

FileAndStderrSink::~FileAndStderrSink() { std::fclose(file_); }

void FileAndStderrSink::Write(bool isError, const std::string& text) {
  std::string line = LocalTime() + (isError ? " error " : " info ") + text + "\n";
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
  std::fputs(line.c_str(), stderr);
}

}  // namespace tw
