/*
 * Turns each message into one timestamped line and writes it to the log file and then to stderr,
 * holding a mutex so that lines from two threads stay whole and in the same order in both. The
 * constructor either ends with an open stream or throws, so Write and the destructor use file_
 * unchecked.
 */
#include "platform/engine/log_sinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/engine/local_time.h"
#include "platform/engine/no_follow.h"

namespace tw {

namespace {

std::string LocalTime() { return LocalTimeText("%Y-%m-%d %H:%M:%S"); }

}  // namespace

FileAndStderrSink::FileAndStderrSink(const std::filesystem::path& file) : file_(nullptr) {
  int fd = OpenForWritingNoFollow(file, O_APPEND);
  if (fd >= 0) file_ = fdopen(fd, "a");
  if (!file_) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot open log file " + file.string() + ": " + OpenErrorText(error));
  }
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
