#pragma once
// The analytics stand-in: each event becomes one JSON line in a file of the data folder.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/analytics.h"

namespace tw::sdk {

inline constexpr char kAnalyticsFileName[] = "analytics.jsonl";

class FileAnalytics : public Analytics {
 public:
  // How the lines reach the file; tests hand in one that fails as a full disk does.
  using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

  // Opens `file` for appending; a symbolic link there is refused. Throws std::runtime_error.
  explicit FileAnalytics(const std::filesystem::path& file, WriteFunction write = nullptr);
  ~FileAnalytics() override;
  FileAnalytics(const FileAnalytics&) = delete;
  FileAnalytics& operator=(const FileAnalytics&) = delete;

  // {"time": "2026-12-23T09:15:02Z", "name": "RedBall", "parameter": "Times", "value": 1}
  // Each line is written at once, so an event that was sent is on disk even after a kill. Lines
  // the file refuses (a full disk) wait in memory and go out with the next event that can be
  // written; the failure is logged once, and so is the recovery.
  void LogEvent(const std::string& name, const std::string& parameter, int value) override;

  // Bytes of events waiting for the file to take them.
  size_t pendingBytes() const { return pending_.size(); }

 private:
  static constexpr size_t kMaxPendingBytes = 1 << 20;  // a long outage drops the newest events

  void WritePending();

  std::filesystem::path file_;
  WriteFunction write_;
  int fd_ = -1;
  std::string pending_;
  bool failing_ = false;
  long long dropped_ = 0;
};

}  // namespace tw::sdk
