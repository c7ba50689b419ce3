#include "platform/sdk/file_analytics.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tw::sdk {

FileAnalytics::FileAnalytics(const std::filesystem::path& file) : out_(file, std::ios::app) {
  if (!out_) throw std::runtime_error("cannot write the analytics file " + file.string());
}

void FileAnalytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  nlohmann::json line = {
      {"time", stamp}, {"name", name}, {"parameter", parameter}, {"value", value}};
  out_ << line.dump() << '\n';
  out_.flush();
}

}  // namespace tw::sdk
