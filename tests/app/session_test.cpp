// A session whose content proof waits for its owner (the browser shows its first frame first)
// refuses the same content with the same lines as a session that proves it before opening, and
// still refuses unreadable layouts before anything opens.
#include "app/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/param_names.h"
#include "tests/platform/store_test_support.h"

namespace tw::app {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// A road with a wall across it: the layouts read, and the proof refuses them.
constexpr char kWall[] = R"({"layouts": [{"name": "wall",
    "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
    "obstacles": [{"center": [0, 0.75, 30], "size": [10, 1.5, 1.5]}]}]})";

struct ContentCase {
  std::string name;
  std::optional<std::string> layouts;  // the content file's text; none for the shipped content
  bool reads;                          // a session opens at all
  bool proven;
};

class DeferredContentProofTest : public ::testing::TestWithParam<ContentCase> {};

Options ScriptOptions(const testing::TempDir& dir, const ContentCase& c) {
  Options options;
  options.dataDir = (dir / "data").string();
  if (c.layouts) {
    std::ofstream(dir / "layouts.json") << *c.layouts;
    options.contentFile = (dir / "layouts.json").string();
  }
  return options;
}

TEST_P(DeferredContentProofTest, RefusesWhatOpeningRefusesWithTheSameLines) {
  const ContentCase& c = GetParam();
  testing::TempDir dir;
  const Options options = ScriptOptions(dir, c);

  CaptureStderr();
  auto later = OpenSession::OpenProvingContentLater(options, SessionKind::Script);
  const std::string printedOpeningLater = GetCapturedStderr();
  ASSERT_EQ(later != nullptr, c.reads) << printedOpeningLater;
  if (!c.reads) {
    EXPECT_THAT(printedOpeningLater, HasSubstr("error: "));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "prefs.db"));
    return;
  }
  const std::optional<std::string> refusal = later->ProveContent();
  EXPECT_EQ(later->ProveContent(), refusal) << "asked again, the verdict stays";
  later.reset();

  CaptureStderr();
  auto first = OpenSession::Open(options, SessionKind::Script);
  const std::string printedProvingFirst = GetCapturedStderr();
  EXPECT_EQ(first != nullptr, c.proven);
  if (c.proven) {
    EXPECT_EQ(refusal, std::nullopt);
  } else {
    ASSERT_TRUE(refusal.has_value());
    EXPECT_THAT(*refusal, HasSubstr("error: " + (dir / "layouts.json").string() + ": "));
    EXPECT_EQ(*refusal, printedProvingFirst);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Content, DeferredContentProofTest,
    ::testing::Values(ContentCase{"shipped layouts", std::nullopt, true, true},
                      ContentCase{"a wall across the road", kWall, true, false},
                      ContentCase{"not json", "{\"layouts\": [", false, false}),
    [](const auto& info) { return testing::NameOf(info.param.name); });

}  // namespace
}  // namespace tw::app
