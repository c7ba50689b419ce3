// The analytics file on a disk that fills up and frees again: no event is lost while it can be
// kept, the failure and the recovery are logged once each.
#include "platform/sdk/file_analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using ::testing::HasSubstr;

// At file scope because FileAnalytics is given WriteUnlessFull as a plain function address, which
// can carry no state.
bool diskFull = false;
ssize_t WriteUnlessFull(int fd, const void* data, size_t size) {
  if (diskFull) {
    // The error text the test looks for in the log belongs to this errno, so it is set as write
    // would set it.
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, size);
}

// A missing file reads as empty text, for which Lines gives 0.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(FileAnalyticsTest, EventsWaitOutAFullDiskAndArriveInOrderOnceThereIsSpace) {
  testing::TempDir dir;
  testing::CapturedLog log;
  const auto file = dir / "analytics.jsonl";
  sdk::FileAnalytics analytics(file, &WriteUnlessFull);
  diskFull = false;
  analytics.LogEvent("First", "Times", 1);
  diskFull = true;
  analytics.LogEvent("Second", "Times", 2);
  analytics.LogEvent("Third", "Times", 3);
  EXPECT_EQ(Lines(Read(file)), 1);
  ASSERT_EQ(log.Errors().size(), 1u) << "one line for the whole outage";
  EXPECT_THAT(log.Errors()[0], HasSubstr("No space left on device"));
  EXPECT_THAT(log.Errors()[0], HasSubstr(file.string()));

  diskFull = false;
  // No other call follows the return of space, so this event must bring along the two held back: 1
  // + 2 + 1 = 4 lines.
  analytics.LogEvent("Fourth", "Times", 4);
  const std::string text = Read(file);
  EXPECT_EQ(Lines(text), 4);
  EXPECT_LT(text.find("First"), text.find("Second"));
  EXPECT_LT(text.find("Third"), text.find("Fourth"));
  EXPECT_EQ(analytics.pendingBytes(), 0u);
  // Still one error in all: the recovery is logged, but not as an error.
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.lines.back().text, HasSubstr("works again"));
}

TEST(FileAnalyticsTest, ASymbolicLinkInPlaceOfTheFileIsRefused) {
  testing::TempDir dir;
  const auto outside = dir / "outside.jsonl";
  // The target does not exist, so an open that followed the link and created files would make it;
  // the last check looks for it under its own path.
  std::filesystem::create_symlink(outside, dir / "analytics.jsonl");
  EXPECT_THROW(sdk::FileAnalytics{dir / "analytics.jsonl"}, std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(outside)) << "a dangling link made its target";
}

}  // namespace
}  // namespace tw
