// The pool that lays the road ahead of the ball and takes it away behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/track.h"
#include "tests/param_names.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

constexpr float kLength = 60;

std::string LayoutName(int index) { return "Layout " + std::to_string(index); }

class PoolTest : public testing::EngineTest {
 protected:
  // A ball at z = 0 and a pool over `layouts` empty layouts, named after their index.
  void BuildTrack(int layouts, int amnTile = 4) {
    // The counts are captured by value because the engine keeps the builder after this method has
    // returned.
    Build([this, layouts, amnTile](Engine& e) {
      ball_ = &e.CreateObject("Ball");
      track_ = &e.CreateObject("Track");
      pool_ = &track_->AddComponent<poolmanager>();
      for (int i = 0; i < layouts; ++i)
        pool_->tilePrefabs.push_back(&e.CreateTemplate(LayoutName(i)));
      pool_->tilelength = kLength;
      pool_->amnTile = amnTile;
      pool_->Player = ball_;
    });
  }

  void MoveBall(float z) { ball_->SetPosition({0, 0, z}); }

  // This relies on a laid copy keeping its template's name. The search covers 16 indices, more
  // than any test here uses, and -1 means that no layout matched.
  static int LayoutOf(const GameObject* tile) {
    for (int i = 0; i < 16; ++i)
      if (tile->name == LayoutName(i)) return i;
    return -1;
  }
  std::vector<int> LaidLayouts() const {
    std::vector<int> layouts;
    for (const GameObject* tile : pool_->activeTiles) layouts.push_back(LayoutOf(tile));
    return layouts;
  }
  // The ids come in child order, so a comparison with the pool's list checks the order as well as
  // the members.
  std::vector<long long> TrackChildIds() const {
    std::vector<long long> ids;
    for (const GameObject* tile : track_->children()) ids.push_back(tile->id);
    return ids;
  }

  // Keeps the ball far ahead so that a tile is laid every frame; the layouts in laying order.
  std::vector<int> LayoutsOverFrames(int frames) {
    // The tiles of the start come first, so with the default of 4 the result holds 5 + frames
    // entries. Call it after the frame that lays them.
    std::vector<int> layouts = LaidLayouts();
    MoveBall(1e7f);
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      // Reading just the newest tile is enough because the pool lays at most one per frame.
      layouts.push_back(LayoutOf(pool_->activeTiles.back()));
    }
    return layouts;
  }

  GameObject* ball_ = nullptr;
  GameObject* track_ = nullptr;
  poolmanager* pool_ = nullptr;
};

class StartTileCountTest : public PoolTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartTileCountTest, LaysOneTileMoreThanAmnTileFromZ100) {
  const int amnTile = GetParam();
  BuildTrack(3, amnTile);
  Frames(1);

  // An amnTile of 4 gives 5 tiles and 0 gives 1, while -1 and -3 both give none, which is why the
  // count is held at zero.
  const int expected = std::max(0, amnTile + 1);
  ASSERT_EQ(pool_->activeTiles.size(), static_cast<size_t>(expected));
  EXPECT_EQ(track_->children().size(), static_cast<size_t>(expected));
  for (int i = 0; i < expected; ++i)
    EXPECT_FLOAT_EQ(pool_->activeTiles[i]->position().z, 100 + i * kLength) << "tile " << i;
  // With no tiles the next position is still 100; with five, at 100 to 340, it is 400.
  EXPECT_FLOAT_EQ(pool_->spawnZ, 100 + expected * kLength);
}

INSTANTIATE_TEST_SUITE_P(AmnTile, StartTileCountTest, ::testing::Values(-3, -1, 0, 1, 4, 7),
                         [](const auto& info) { return "amnTile_" + testing::NameOf(info.param); });

TEST_F(PoolTest, OpensWithTwoCopiesOfLayoutZeroThenAnotherLayout) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    // The seed must be set before the frame that lays the first tiles, as their layouts are drawn
    // there. Several seeds keep one lucky draw from passing the test.
    engine.Seed(seed);
    BuildTrack(4);
    Frames(1);
    const std::vector<int> layouts = LaidLayouts();
    ASSERT_EQ(layouts.size(), 5u);
    EXPECT_EQ(layouts[0], 0) << "seed " << seed;
    EXPECT_EQ(layouts[1], 0) << "seed " << seed;
    EXPECT_NE(layouts[2], 0) << "seed " << seed;
  }
}

TEST_F(PoolTest, RandomTilesNeverRepeatTheTileBeforeAndUseEveryLayout) {
  constexpr int kLayouts = 4;
  for (unsigned seed : {11u, 22u, 33u}) {
    engine.Seed(seed);
    BuildTrack(kLayouts);
    Frames(1);
    const std::vector<int> layouts = LayoutsOverFrames(300);

    std::vector<int> uses(kLayouts, 0);
    // The count starts at 2 because the opening pair repeats layout 0 on purpose. The first random
    // tile is still compared with the second of that pair.
    for (size_t i = 2; i < layouts.size(); ++i) {
      ASSERT_GE(layouts[i], 0);
      ++uses[static_cast<size_t>(layouts[i])];
      EXPECT_NE(layouts[i], layouts[i - 1]) << "seed " << seed << ", tile " << i;
    }
    // 303 random tiles over 4 layouts make about 76 each, so 50 leaves room for chance but still
    // exposes a neglected layout.
    for (int i = 0; i < kLayouts; ++i)
      EXPECT_GT(uses[i], 50) << "layout " << i << ", seed " << seed;
    EXPECT_EQ(pool_->LastPrefabIndex, layouts.back());
  }
}

TEST_F(PoolTest, WithTwoLayoutsRandomTilesAlternate) {
  engine.Seed(5);
  BuildTrack(2);
  Frames(1);
  const std::vector<int> layouts = LayoutsOverFrames(7);
  // Five opening tiles and seven more. With the previous layout ruled out, only one choice remains
  // each time, so the order does not depend on the seed.
  EXPECT_EQ(layouts, (std::vector<int>{0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(PoolTest, WithOneLayoutEveryTileIsLayoutZero) {
  BuildTrack(1);
  Frames(1);
  const std::vector<int> layouts = LayoutsOverFrames(20);
  // There is no other layout to switch to, so the rule against repeats must give way: 5 opening
  // tiles and 20 more are all layout 0.
  EXPECT_EQ(layouts, std::vector<int>(25, 0));
  EXPECT_EQ(pool_->LastPrefabIndex, 0);
}

// With 4 tiles ahead, 60 long, and a safe zone of 15, the start leaves spawnZ at 400: a tile is
// due once z - 15 > 400 - 240, i.e. past z = 175.
TEST_F(PoolTest, LaysATileOnlyOnceTheBallIsStrictlyPastTheThreshold) {
  BuildTrack(3);
  Frames(1);
  ASSERT_FLOAT_EQ(pool_->spawnZ, 400);
  const std::vector<GameObject*> before = pool_->activeTiles;
  // The id is noted now because the pointer is no guide to the tile once the pool has taken it
  // away.
  const long long oldest = before.front()->id;

  MoveBall(175);
  Frames(3);
  EXPECT_EQ(pool_->activeTiles, before);
  EXPECT_FLOAT_EQ(pool_->spawnZ, 400);

  // 175.5 - 15 = 160.5 is past 160, so one tile is laid at 400 and the oldest leaves, which keeps
  // the count at five.
  MoveBall(175.5f);
  Frames(1);
  ASSERT_EQ(pool_->activeTiles.size(), 5u);
  EXPECT_EQ(pool_->activeTiles.front(), before[1]);
  EXPECT_FLOAT_EQ(pool_->activeTiles.back()->position().z, 400);
  EXPECT_FLOAT_EQ(pool_->spawnZ, 460);
  EXPECT_FALSE(IsAlive(oldest));
  EXPECT_EQ(track_->children().size(), 5u);

  // The next threshold is 60 further on, and again equality is not enough.
  MoveBall(235);
  // 235 - 15 = 220 equals 460 - 240, so nothing is due.
  Frames(1);
  EXPECT_FLOAT_EQ(pool_->spawnZ, 460);
}

TEST_F(PoolTest, LaysAtMostOneTilePerFrameAndKeepsThePoolFull) {
  BuildTrack(3);
  Frames(1);
  MoveBall(100000);
  for (int frame = 1; frame <= 10; ++frame) {
    const long long oldest = pool_->activeTiles.front()->id;
    Frames(1);
    // The ball is more than 1,600 tile lengths ahead, yet the road grows by just one length per
    // frame; the pool does not catch up in a burst.
    EXPECT_FLOAT_EQ(pool_->spawnZ, 400 + frame * kLength) << "frame " << frame;
    EXPECT_EQ(pool_->activeTiles.size(), 5u);
    EXPECT_FALSE(IsAlive(oldest)) << "frame " << frame;

    std::vector<long long> pooled;
    for (const GameObject* tile : pool_->activeTiles) pooled.push_back(tile->id);
    // The tile taken away must leave the track's children too, and the new one must join at the
    // end, as in the pool's own list.
    EXPECT_EQ(TrackChildIds(), pooled) << "frame " << frame;
  }
}

}  // namespace
}  // namespace tw
