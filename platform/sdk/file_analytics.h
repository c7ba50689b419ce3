#pragma once
// The analytics stand-in: each event becomes one JSON line in a file of the data folder.
#include <filesystem>
#include <fstream>

#include "platform/analytics.h"

namespace tw::sdk {

inline constexpr char kAnalyticsFileName[] = "analytics.jsonl";

class FileAnalytics : public Analytics {
 public:
  explicit FileAnalytics(const std::filesystem::path& file);
  // {"time": "2026-12-23T09:15:02Z", "name": "RedBall", "parameter": "Times", "value": 1}
  // Each line is flushed at once, so an event that was sent is on disk even after a kill.
  void LogEvent(const std::string& name, const std::string& parameter, int value) override;

 private:
  std::ofstream out_;
};

}  // namespace tw::sdk
