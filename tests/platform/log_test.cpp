/*
 * Follows log lines from log::Info and log::Error to the sink set through log::SetSink, or to
 * stderr when that is null. The current sink is shared by the whole process. The file and tee
 * sinks are locals, so their tests set it back to null before those objects are destroyed.
 */
#include "platform/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/engine/log_sinks.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using ::testing::ElementsAre;

TEST(LogTest, WithoutASinkLinesGoToStderr) {
  log::SetSink(nullptr);
  ::testing::internal::CaptureStderr();
  log::Info("loaded 3 scenes");
  log::Error("no scene named 'Shop2'");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "info: loaded 3 scenes\nerror: no scene named 'Shop2'\n");
}

TEST(LogTest, FileSinkAppendsTimestampedLinesAndEchoesThem) {
  testing::TempDir dir;
  std::filesystem::path file = dir / kLogFileName;
  testing::WriteBytes(file, "from an earlier run\n");
  ::testing::internal::CaptureStderr();
  {
    FileAndStderrSink sink(file);
    log::SetSink(&sink);
    log::Info("started");
    log::Error("cannot load a.json");
    log::SetSink(nullptr);
  }
  std::string echoed = ::testing::internal::GetCapturedStderr();

  std::string written = testing::ReadBytes(file);
  // regex_match must consume the whole file, so a truncated earlier line or an extra line fails;
  // timestamps are checked by shape only.
  std::regex expected(
      "from an earlier run\n"
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d info started\n)"
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d error cannot load a\.json\n)");
  EXPECT_TRUE(std::regex_match(written, expected)) << written;
  // Skips the seeded line, which was never echoed: its newline is at index 19, so the comparison
  // starts at 20.
  EXPECT_EQ(echoed, written.substr(written.find('\n') + 1));
}

TEST(LogTest, FileSinkThatCannotOpenNamesTheFile) {
  testing::TempDir dir;
  // The parent folder is never created, so the open has to fail.
  std::filesystem::path file = dir / "missing-folder" / kLogFileName;
  try {
    FileAndStderrSink sink(file);
    ADD_FAILURE() << "opened " << file;
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(file.string()));
  }
}

TEST(LogTest, TeeSinkForwardsEveryLineToBoth) {
  testing::CapturedLog first;  // installed as the sink, then replaced by the tee
  testing::CapturedLog second;
  TeeSink tee(first, second);
  log::SetSink(&tee);
  log::Info("a");
  log::Error("b");
  log::SetSink(nullptr);
  for (const auto* captured : {&first, &second}) {
    // ASSERT stops the test here, before lines[0] and lines[1] could be read out of range.
    ASSERT_EQ(captured->lines.size(), 2u);
    EXPECT_FALSE(captured->lines[0].isError);
    EXPECT_EQ(captured->lines[0].text, "a");
    EXPECT_TRUE(captured->lines[1].isError);
    EXPECT_THAT(captured->Errors(), ElementsAre("b"));
  }
}

}  // namespace
}  // namespace tw
