// The proof that a layout is fair to a player in their first minute.
#include "content/new_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/tile_loader.h"

namespace tw::content {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

Box Block(float left, float right, float z, float depth = 1.5f) {
  return {{(left + right) / 2, 0.75f, z}, {right - left, 1.5f, depth}};
}

TileLayout EmptyLayout(const std::string& name) {
  TileLayout layout;
  layout.name = name;
  layout.road = {{0, -0.5f, 30}, {10, 1, 60}};
  return layout;
}

// The layout under test comes second, after a tile that leaves its last 20 units free.
TileSet AfterAnOpener(const TileLayout& layout) {
  TileLayout opener = EmptyLayout("opener");
  opener.obstacles.push_back(Block(-1, 1, 30));
  return {{opener, layout}};
}

std::vector<float> UnfairSpeeds(const TileLayout& layout) {
  std::vector<float> speeds;
  for (const FairnessFailure& f : CheckFairForNewPlayer(AfterAnOpener(layout))) {
    EXPECT_EQ(f.layoutIndex, 1) << f.message;
    speeds.push_back(f.speed);
  }
  return speeds;
}

TEST(NewPlayerFairnessTest, APostWithRoomAroundItIsFairAtEverySpeed) {
  TileLayout post = EmptyLayout("post");
  post.obstacles.push_back(Block(-1, 1, 30));
  EXPECT_THAT(UnfairSpeeds(post), IsEmpty());
}

// A gate is its whole track to a new player: one that sweeps the whole road leaves no line,
// however slowly it moves; one that keeps to half of it leaves the other half.
TEST(NewPlayerFairnessTest, AGateCountsAsItsWholeTrack) {
  TileLayout sweeper = EmptyLayout("sweeper");
  sweeper.gates.push_back({Block(-5, -3, 30), 4, 8});
  EXPECT_EQ(UnfairSpeeds(sweeper).size(), kRunSpeeds.size());
  const FairnessFailure first = CheckFairForNewPlayer(AfterAnOpener(sweeper)).front();
  EXPECT_THAT(first.message, HasSubstr("layout 1 \"sweeper\" is not fair to a new player"));
  EXPECT_NEAR(first.blockedZ, 28.75f, 0.01f);

  TileLayout halfway = EmptyLayout("short sweeper");
  halfway.gates.push_back({Block(-1.5f, -0.5f, 30), 0.3f, 3});
  EXPECT_THAT(UnfairSpeeds(halfway), IsEmpty());
}

// Two rows with their gaps at opposite ends of the road: a slow ball has the time to cross
// between them (5 units in 21.5, at 9 units a second: only at the start speed), a fast one
// does not; a slower finger fails at every speed.
TEST(NewPlayerFairnessTest, TheCrossingBetweenRowsMustFitTheDragSpeed) {
  TileLayout zigzag = EmptyLayout("zigzag");
  zigzag.obstacles.push_back(Block(-5, 1.5f, 20));
  zigzag.obstacles.push_back(Block(3.5f, 5, 20));
  zigzag.obstacles.push_back(Block(-1.5f, 5, 44));
  EXPECT_THAT(UnfairSpeeds(zigzag), ElementsAre(49, 56, 62, 67, 74, 80));

  NewPlayerSettings slowFinger;
  slowFinger.dragSpeed = 4;
  int unfair = 0;
  for (const FairnessFailure& f : CheckFairForNewPlayer(AfterAnOpener(zigzag), slowFinger))
    unfair += f.layoutIndex == 1 ? 1 : 0;
  EXPECT_EQ(unfair, static_cast<int>(kRunSpeeds.size()));
}

// A new player takes the nearest gap round a post before they see what comes after it: a block
// just behind the left gap is a trap, though the right gap leads on; the same block further on
// leaves them the time to move across.
TEST(NewPlayerFairnessTest, EveryGapThePlayerCanTakeMustLeadOn) {
  TileLayout trap = EmptyLayout("trap");
  trap.obstacles.push_back(Block(-1, 1, 20));
  trap.obstacles.push_back(Block(-5, -3, 26));
  EXPECT_EQ(UnfairSpeeds(trap).size(), kRunSpeeds.size());
  const FairnessFailure first = CheckFairForNewPlayer(AfterAnOpener(trap)).front();
  EXPECT_LT(first.entryX, -1);
  EXPECT_NEAR(first.blockedZ, 24.75f, 0.01f);

  TileLayout roomToCross = EmptyLayout("room to cross");
  roomToCross.obstacles.push_back(Block(-1, 1, 20));
  roomToCross.obstacles.push_back(Block(-5, -3, 50));
  EXPECT_THAT(UnfairSpeeds(roomToCross), IsEmpty());
}

// The next tile comes after the shortest free end of another layout: a row at the very start
// of a tile needs the run-up the others leave.
TEST(NewPlayerFairnessTest, TheNextTileComesAfterTheShortestFreeEnd) {
  TileLayout early = EmptyLayout("early");
  early.obstacles.push_back(Block(-5, -3, 3));
  TileLayout longEnd = EmptyLayout("long end");
  longEnd.obstacles.push_back(Block(-1, 1, 20));
  TileLayout shortEnd = EmptyLayout("short end");
  shortEnd.obstacles.push_back(Block(-1, 1, 57));
  EXPECT_THAT(CheckFairForNewPlayer({{longEnd, early}}), IsEmpty());
  EXPECT_THAT(CheckFairForNewPlayer({{longEnd, early, shortEnd}}), Not(IsEmpty()));
}

TEST(ShippedTilesTest, AreFairToANewPlayerAtEverySpeed) {
  std::string report;
  for (const FairnessFailure& f : CheckFairForNewPlayer(LoadTileSet(DefaultTilesFile())))
    report += f.message + "\n";
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace tw::content
