#pragma once
// Helpers for the tests of the preference store, the data folder and the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/log.h"

namespace tw::testing {

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  bool isError;
  std::string text;
};

// Collects the log lines written while it exists.
class CapturedLog : public LogSink {
 public:
  CapturedLog() { log::SetSink(this); }
  ~CapturedLog() override { log::SetSink(nullptr); }
  void Write(bool isError, const std::string& text) override { lines.push_back({isError, text}); }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const LogLine& line : lines)
      if (line.isError) errors.push_back(line.text);
    return errors;
  }
  std::vector<LogLine> lines;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace tw::testing
