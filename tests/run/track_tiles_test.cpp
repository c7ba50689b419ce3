// What makes every laid copy of a tile layout different: the knocked-out cube of each set, the
// gates' start delays and the power-ups drawn at their spots.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <set>
#include <vector>

#include "content/tile_layout.h"
#include "platform/engine/render.h"
#include "run/track.h"
#include "scenes/palette.h"
#include "scenes/tile_templates.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

using content::Box;

// A box is given by its centre and size, so a cube 1.5 high centred at 0.75 stands on y = 0, the
// top of the plain road.
Box Cube(float x, float z) { return {{x, 0.75f, z}, {2, 1.5f, 2}}; }

// A bare road from z = 0 to 60 without cubes, gates or power-up spots. Each test adds only what it
// examines, so nothing else takes part in its counts.
content::TileLayout PlainLayout() {
  content::TileLayout layout;
  layout.name = "plain";
  layout.road = {{0, -0.5f, 30}, {10, 1, 60}};
  return layout;
}

class TileTest : public testing::EngineTest {
 protected:
  // The pool over `tiles` with a power-up chance of 1 in (probability - 1), the ball at z = 0.
  void BuildTrack(const content::TileSet& tiles, int probability = 6) {
    // The tiles are copied into the builder, which lets callers pass a temporary.
    Build([this, tiles, probability](Engine& e) {
      GameObject& holder = e.CreateObject("DoubleChance");
      chance_ = &holder.AddComponent<DoubleChanceSingleton>();
      // The default of 6 gives a pickup at 1 spot in 5, and 2 gives one at every spot.
      chance_->NormalProbability = probability;
      ball_ = &e.CreateObject("Ball");
      GameObject& track = e.CreateObject("Track");
      pool_ = &track.AddComponent<poolmanager>();
      pool_->tilePrefabs = scenes::BuildTileTemplates(e, tiles, scenes::MakePalette());
      pool_->tilelength = content::kTileLength;
      pool_->Player = ball_;
    });
  }

  // Lays a tile every frame for `frames` frames and hands each new tile over once, after its
  // components have started (every tile copy carries a cube generator, sets or not).
  void ForEachLaidTile(int frames, const std::function<void(GameObject&)>& visit) {
    // Tiles laid earlier are marked as seen and are not visited. If no frame has been played yet
    // the list is empty, and the opening tiles are visited as well.
    std::set<long long> seen;
    for (const GameObject* tile : pool_->activeTiles) seen.insert(tile->id);
    ball_->SetPosition({0, 0, 1e7f});
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (GameObject* tile : pool_->activeTiles) {
        // The order of the conditions matters: a tile is marked as seen only once it has started,
        // so one that is not ready yet gets its visit in a later frame.
        auto* started = tile->GetComponent<RandomCubesGenerator>();
        if (started && started->started && seen.insert(tile->id).second) visit(*tile);
      }
    }
  }

  DoubleChanceSingleton* chance_ = nullptr;
  GameObject* ball_ = nullptr;
  poolmanager* pool_ = nullptr;
};

// ---------------------------------------------------------------- cube sets

TEST_F(TileTest, EveryCubeSetShowsTwoOfItsFirstThreeCubes) {
  content::TileLayout layout = PlainLayout();
  // One set has three cubes and the other four. The fourth lies outside the draw and must show in
  // every copy.
  layout.cubeSets = {{{Cube(-3.4f, 20), Cube(0, 20), Cube(3.4f, 20)}},
                     {{Cube(-3.4f, 40), Cube(0, 40), Cube(3.4f, 40), Cube(0, 44)}}};
  engine.Seed(3);
  BuildTrack({{layout}});

  std::array<int, 3> hidden{};
  int sets = 0;
  ForEachLaidTile(200, [&](GameObject& tile) {
    for (GameObject* set : tile.GetComponent<RandomCubesGenerator>()->Set) {
      ++sets;
      // A copy must refer to its own children. A reference left pointing at the template would
      // hide cubes there and not on the road.
      ASSERT_EQ(set->parent(), &tile) << "the set must be the copy's own";
      int shown = 0;
      for (size_t k = 0; k < 3; ++k) {
        if (set->Child(k)->activeSelf()) {
          ++shown;
        } else {
          ++hidden[k];
        }
      }
      EXPECT_EQ(shown, 2);
      for (size_t k = 3; k < set->children().size(); ++k) EXPECT_TRUE(set->Child(k)->activeSelf());
    }
  });
  // About 200 tiles with two sets each make some 400 sets; the lower bound keeps the shares below
  // meaningful.
  ASSERT_GT(sets, 300);
  // Each cube should be hidden in about a third of the sets. A fifth is a loose limit that still
  // catches a cube that is rarely or never chosen.
  for (size_t k = 0; k < 3; ++k) EXPECT_GT(hidden[k], sets / 5) << "cube " << k;
}

// ---------------------------------------------------------------- gates

TEST_F(TileTest, GatesStartMovingAfterTheirOwnRandomDelay) {
  content::TileLayout layout = PlainLayout();
  for (float z : {15.0f, 30.0f, 45.0f}) layout.gates.push_back({{{-3, 0.75f, z}, {2, 1.5f, 2}}, 3});
  engine.Seed(9);
  BuildTrack({{layout}});

  struct Watch {
    RandomGateMovement* gate;
    PingPongAnimation* animation;
    Vec3 restingAt;
    // A negative time means not yet, since engine time does not go below zero.
    double startedAt = -1, movingAt = -1;
  };
  std::vector<Watch> watches;
  Frames(1);  // the pool's start lays five tiles; their gates start in the same frame
  for (GameObject* tile : pool_->activeTiles)
    for (GameObject* child : tile->children())
      if (auto* gate = child->GetComponent<RandomGateMovement>())
        watches.push_back({gate, child->GetComponent<PingPongAnimation>(),
                           child->transform.localPosition, engine.time()});
  // Three gates on each of the five opening tiles.
  ASSERT_EQ(watches.size(), 15u);

  // These 250 frames are 2.5 s of play. The ball stays at z = 0, so the pool takes no tile away
  // and the pointers in the watches remain valid.
  for (int frame = 0; frame < 250; ++frame) {
    for (Watch& w : watches) {
      // The look comes before the next frame is played, so the time noted is that of the frame
      // that switched the animation on.
      if (w.movingAt < 0 && w.animation->enabled) w.movingAt = engine.time();
      if (w.movingAt < 0) {
        EXPECT_EQ(w.gate->gameObject->transform.localPosition, w.restingAt) << "moved too early";
      }
    }
    Frames(1);
  }

  float shortest = 10, longest = 0;
  for (const Watch& w : watches) {
    const float delay = w.gate->delay;
    EXPECT_GE(delay, RandomGateMovement::kMinDelay);
    EXPECT_LE(delay, RandomGateMovement::kMaxDelay);
    shortest = std::min(shortest, delay);
    longest = std::max(longest, delay);
    ASSERT_GE(w.movingAt, 0) << "a gate never started, delay " << delay;
    // The first frame whose time has reached the delay switches the animation on.
    const double waited = w.movingAt - w.startedAt;
    // The two bounds pin the exact frame: with a delay of 1.234 the wait must be 1.24, because
    // 1.23 is too early and 1.25 a frame late. The small allowance is for comparing a float delay
    // with a double clock.
    EXPECT_GE(waited, delay - 1e-5);
    EXPECT_LT(waited - kFrame, delay);
  }
  EXPECT_GT(longest - shortest, 1.0f) << "the gates should be out of step";
}

// ---------------------------------------------------------------- power-up spots

content::TileSet SpotsTile(int spots) {
  content::TileLayout layout = PlainLayout();
  // The spots lie 2.5 apart from z = 2, so 20 of them end at 49.5, still on the road of 60.
  for (int i = 0; i < spots; ++i) layout.powerUpSpots.push_back({0, 0.5f, 2.0f + 2.5f * i});
  return {{layout}};
}

// The element of each spot that shows (0 magnet, 1 multiplier, 2 boost), or -1 for none;
// fails when more than one shows.
std::vector<int> ShownPickups(const GameObject& tile) {
  std::vector<int> shown;
  for (GameObject* child : tile.children()) {
    auto* spot = child->GetComponent<PowerUps>();
    // Children such as the road carry no spot and are skipped, so the result has one entry per
    // spot, in child order.
    if (!spot) continue;
    int element = -1;
    for (size_t k = 0; k < spot->PowerUpPrefabs.size(); ++k) {
      if (!spot->PowerUpPrefabs[k]->activeSelf()) continue;
      EXPECT_EQ(element, -1) << "two pickups at one spot";
      EXPECT_EQ(spot->PowerUpPrefabs[k]->parent(), child) << "the pickup must be the copy's own";
      element = static_cast<int>(k);
    }
    shown.push_back(element);
  }
  return shown;
}

TEST_F(TileTest, AChanceOfTwoShowsAPickupAtEverySpotInTheGivenMix) {
  engine.Seed(21);
  BuildTrack(SpotsTile(20), 2);

  std::array<int, 3> kinds{};
  int spots = 0;
  ForEachLaidTile(250, [&](GameObject& tile) {
    for (int element : ShownPickups(tile)) {
      ++spots;
      // This also guards the next line, where -1 would become a huge index. A failed assertion
      // leaves only this visit, not the whole test.
      ASSERT_NE(element, -1);
      ++kinds[static_cast<size_t>(element)];
    }
  });
  ASSERT_GT(spots, 4000);
  const double n = spots;
  // With about 5000 spots the standard deviation of a share is at most 0.007, so 0.03 is over four
  // deviations wide.
  EXPECT_NEAR(kinds[0] / n, 0.50, 0.03);
  EXPECT_NEAR(kinds[1] / n, 0.30, 0.03);
  EXPECT_NEAR(kinds[2] / n, 0.20, 0.03);
}

TEST_F(TileTest, AChanceOfTenShowsAPickupAtAboutOneSpotInNine) {
  engine.Seed(4);
  BuildTrack(SpotsTile(20), 10);

  int spots = 0, shown = 0;
  ForEachLaidTile(900, [&](GameObject& tile) {
    for (int element : ShownPickups(tile)) {
      ++spots;
      if (element != -1) ++shown;
    }
  });
  // 900 frames with 20 spots a tile reach this number because the five opening tiles are visited
  // too.
  ASSERT_GE(spots, 18000);
  // About 2007 expected, give or take 42; one in eight or one in ten would fall outside.
  EXPECT_GT(shown, 1880);
  EXPECT_LT(shown, 2140);
}

// ---------------------------------------------------------------- the power-up chance

class ChanceTest : public TileTest {
 protected:
  // A scene with just the chance holder, as the game's scenes have it.
  void BuildHolderScene(const std::string& name, int holders = 1) {
    engine.RegisterScene(name, [holders](Engine& e) {
      for (int i = 0; i < holders; ++i)
        e.CreateObject("DoubleChance").AddComponent<DoubleChanceSingleton>();
    });
  }
  // Looks through all the engine's objects, so a holder kept from an earlier scene is found along
  // with new ones.
  std::vector<GameObject*> Holders() const {
    std::vector<GameObject*> found;
    for (const auto& o : engine.objects())
      if (o->GetComponent<DoubleChanceSingleton>()) found.push_back(o.get());
    return found;
  }
};

TEST_F(ChanceTest, TheFirstHolderStaysAndLaterCopiesGo) {
  // Two holders in one scene test the rule within a single load; the loads that follow test it
  // against a holder that has survived from before.
  BuildHolderScene("Game", 2);
  BuildHolderScene("Main Menu");
  engine.LoadSceneNow("Game");
  Frames(1);
  ASSERT_EQ(Holders().size(), 1u);
  GameObject* first = Holders()[0];
  EXPECT_EQ(DoubleChanceSingleton::instance, first->GetComponent<DoubleChanceSingleton>());

  for (const char* scene : {"Main Menu", "Game", "Game"}) {
    engine.LoadSceneNow(scene);
    // A frame is played after each load so that the surplus holders are gone before the count.
    Frames(1);
    ASSERT_EQ(Holders().size(), 1u) << scene;
    EXPECT_EQ(Holders()[0], first) << scene;
    EXPECT_EQ(DoubleChanceSingleton::instance, first->GetComponent<DoubleChanceSingleton>());
  }
}

TEST_F(ChanceTest, ADoubledChanceSurvivesReloadingTheScene) {
  BuildHolderScene("Game");
  engine.LoadSceneNow("Game");
  Frames(1);
  // By the rule of 1 in (probability - 1), the change from 6 to 2 raises the chance from 1 in 5 to
  // a pickup at every spot.
  ASSERT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 6);
  DoubleChanceSingleton::instance->SetChanceDouble();

  engine.LoadSceneNow("Game");
  Frames(1);
  EXPECT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 2);
}

TEST_F(ChanceTest, DoublingTheChanceLeavesLaidTilesAsTheyAre) {
  engine.Seed(8);
  BuildTrack(SpotsTile(10), INT_MAX);  // practically never a pickup
  Frames(1);
  std::vector<std::vector<int>> laid;
  for (const GameObject* tile : pool_->activeTiles) laid.push_back(ShownPickups(*tile));
  // Starting from empty spots makes the check sharp: had a laid tile drawn again after the change,
  // every spot on it would show a pickup.
  ASSERT_EQ(laid[0], std::vector<int>(10, -1));

  chance_->SetChanceDouble();
  // The ball has not moved, so the pool still holds the same tiles and index i means the same tile
  // as before.
  Frames(20);
  for (size_t i = 0; i < laid.size(); ++i)
    EXPECT_EQ(ShownPickups(*pool_->activeTiles[i]), laid[i]) << "tile " << i;

  // The tiles laid from now on draw with the doubled chance.
  ForEachLaidTile(5, [&](GameObject& tile) {
    // The probability is now 2, so a single empty spot on a new tile would show that the old value
    // was still in use.
    for (int element : ShownPickups(tile)) EXPECT_NE(element, -1);
  });
}

}  // namespace
}  // namespace tw
