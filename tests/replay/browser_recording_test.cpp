// Runs recorded in the browser build are proven by the native build: the same engine, content
// and rules play the same run on both. The two files are first runs played by touch in the
// browser check `provenRuns`, one continued with diamonds, one after watching the ad, as the
// page sent them with their scores; the content they were played on is kept beside them.
//
// They stop replaying when the engine or the rules change. That change must raise
// kEngineVersion or kRulesVersion (replay/recording.h), which makes them "unsupported version":
// then record them again with `TW_KEEP_RECORDINGS=DIR scripts/web-test.sh provenRuns` and copy
// the content beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "content/tile_loader.h"
#include "replay/prover.h"
#include "replay/recording.h"

namespace tw::replay {
namespace {

const std::string kFixtures = std::string(TW_TEST_DATA) + "/replay/fixtures/";

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Holds(const Recording& run, EventKind kind) {
  return std::any_of(run.events.begin(), run.events.end(),
                     [kind](const Event& e) { return e.kind == kind; });
}

struct BrowserRun {
  const char* file;
  int score;
  EventKind continuedBy;  // what the run holds for its continue
};

class BrowserRecordingTest : public ::testing::TestWithParam<BrowserRun> {};

TEST_P(BrowserRecordingTest, IsProvenNativelyAtItsScore) {
  const BrowserRun& c = GetParam();
  const std::vector<uint8_t> file = ReadFixture(c.file);
  ASSERT_FALSE(file.empty()) << "cannot read " << kFixtures << c.file;
  ASSERT_EQ(PeekVersions(file), Versions{})
      << "the engine, rules or format version was raised: record the browser runs again";

  const Recording run = Decode(file);
  EXPECT_EQ(run.score, c.score);
  EXPECT_TRUE(run.reported);
  EXPECT_TRUE(Holds(run, c.continuedBy));
  // Frames as the browser measured them, not the fixed step of a headless run.
  EXPECT_NE(std::adjacent_find(run.frames.begin(), run.frames.end(), std::not_equal_to<>()),
            run.frames.end());

  ContentLibrary contents;
  contents.Add(content::LoadTileSet(kFixtures + "browser-runs-tiles.json"));
  const Proof proof = Prove(file, contents);
  EXPECT_TRUE(proof.proven) << proof.reason;
  EXPECT_EQ(proof.reachedScore, c.score);
  EXPECT_EQ(proof.frames, run.frames.size());

  // The same run claiming one more point is refused: the proof reads the run, not the claim.
  Recording raised = run;
  raised.score += 1;
  EXPECT_EQ(Prove(Encode(raised), contents).refusal, Refusal::AnotherScore);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BrowserRecordingTest,
    ::testing::Values(BrowserRun{"browser-diamonds-37.twr", 37, EventKind::Button},
                      BrowserRun{"browser-ad-42.twr", 42, EventKind::AdReward}),
    [](const auto& info) {
      return info.param.continuedBy == EventKind::AdReward ? std::string("ContinuedByTheAd")
                                                           : std::string("ContinuedWithDiamonds");
    });

}  // namespace
}  // namespace tw::replay
