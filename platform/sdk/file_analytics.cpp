/*
 * Turns each event into a JSON line and appends it to a file kept open for the object's lifetime.
 * LogEvent adds the line to the end of pending_ and WritePending writes from its front, so lines
 * keep their order through an outage. Only LogEvent starts a write, so what the file refused waits
 * for the next event.
 */
#include "platform/sdk/file_analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/no_follow.h"
#include "platform/log.h"

namespace tw::sdk {

FileAnalytics::FileAnalytics(const std::filesystem::path& file, WriteFunction write)
    : file_(file), write_(write ? write : &::write) {
  fd_ = OpenForWritingNoFollow(file, O_APPEND);
  if (fd_ < 0)
    throw std::runtime_error("cannot write the analytics file " + file.string() + ": " +
                             OpenErrorText(errno));
}

FileAnalytics::~FileAnalytics() {
  if (fd_ >= 0) close(fd_);
}

void FileAnalytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  nlohmann::json line = {
      {"time", stamp}, {"name", name}, {"parameter", parameter}, {"value", value}};
  std::string text = line.dump() + "\n";
  // A line is kept whole or dropped whole: with 1048500 bytes waiting, a line of 100 is dropped
  // while a later one of 60 still fits.
  if (pending_.size() + text.size() <= kMaxPendingBytes) {
    pending_ += text;
  } else {
    ++dropped_;
  }
  WritePending();
}

void FileAnalytics::WritePending() {
  while (!pending_.empty()) {
    ssize_t written = write_(fd_, pending_.data(), pending_.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as a full disk.
    if (written <= 0) {
      if (!failing_)
        log::Error("cannot write the analytics file " + file_.string() + ": " +
                   std::strerror(written < 0 ? errno : ENOSPC) +
                   "; keeping the events until it can be written");
      failing_ = true;
      return;
    }
    pending_.erase(0, static_cast<size_t>(written));  // a short write goes on where it stopped
  }
  // Reached only once pending_ is empty, so recovery means that every kept line is out.
  if (failing_) {
    log::Info("writing the analytics file " + file_.string() + " works again" +
              (dropped_ ? "; " + std::to_string(dropped_) + " events were dropped" : ""));
    failing_ = false;
    dropped_ = 0;
  }
}

}  // namespace tw::sdk
