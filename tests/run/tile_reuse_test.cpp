// Removed tiles are put away and laid again as their layout's next copy: a road that reuses its
// tiles plays exactly as one that builds every tile anew.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine/memory_prefs.h"
#include "run/track.h"
#include "scenes/palette.h"
#include "scenes/tile_templates.h"
#include "tests/platform/object_description.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

// A moving volume that takes what it touches off the road, as the ball collects diamonds and
// smashes cubes, and notes every touch.
class Sweeper : public ComponentBase<Sweeper> {
 public:
  std::vector<std::string>* touches = nullptr;
  void FixedUpdate() override {
    const Vec3 at = gameObject->position();
    const float x = 3.5f * std::sin(1.7f * static_cast<float>(engine().time()));
    gameObject->SetPosition({x, at.y, at.z + 40 * engine().deltaTime()});
  }
  void OnTriggerEnter(GameObject& other) override {
    touches->push_back(std::to_string(engine().frameCount()) + " " + std::to_string(other.id) +
                       " " + other.name);
    if (other.tag == names::kDiamondTag || other.tag == names::kEnemyTag) other.SetActive(false);
  }
};

// Lays the shipped layouts in random order ahead of the sweeper and takes the oldest away,
// either through Recycle or through Destroy.
class Road : public ComponentBase<Road> {
 public:
  std::vector<GameObject*> layouts;
  GameObject* sweeper = nullptr;
  bool recycle = true;
  std::vector<GameObject*> laid;
  float nextZ = 0;
  std::set<GameObject*> removed;  // the roots taken away so far
  int reusedRoots = 0;

  void Update() override {
    while (nextZ < sweeper->position().z + 150) {
      int index = engine().RandomInt(0, static_cast<int>(layouts.size()));
      GameObject& tile = engine().Instantiate(*layouts[static_cast<size_t>(index)], gameObject);
      tile.SetPosition({0, 0, nextZ});
      nextZ += content::kTileLength;
      reusedRoots += removed.count(&tile) ? 1 : 0;
      laid.push_back(&tile);
    }
    if (laid.size() > 4) {
      removed.insert(laid.front());
      if (recycle) {
        engine().Recycle(*laid.front());
      } else {
        engine().Destroy(*laid.front());
      }
      laid.erase(laid.begin());
    }
  }
};

struct Play {
  std::vector<std::string> frames;  // the generator's state after every frame, and now and
                                    // then the whole scene
  std::vector<std::string> touches;
  int reusedRoots = 0;
};

Play PlayRoad(bool recycle, unsigned seed) {
  MemoryPrefStore prefs;
  testing::RecordingAudio audio;
  Services services{&audio, nullptr};
  Engine engine{prefs, services};
  const content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  Play play;
  engine.RegisterScene("Road", [&](Engine& e) {
    e.CreateObject("DoubleChance").AddComponent<DoubleChanceSingleton>().NormalProbability = 2;
    GameObject& sweeper = e.CreateObject("Sweeper");
    sweeper.AddComponent<SphereCollider>().isTrigger = true;
    auto& body = sweeper.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    sweeper.AddComponent<Sweeper>().touches = &play.touches;
    sweeper.SetPosition({-3, 0.5f, 0});
    auto& road = e.CreateObject("Road").AddComponent<Road>();
    road.layouts = scenes::BuildTileTemplates(e, tiles, scenes::MakePalette());
    road.sweeper = &sweeper;
    road.recycle = recycle;
  });
  engine.Seed(seed);
  engine.LoadSceneNow("Road");
  for (int frame = 1; frame <= 5000; ++frame) {
    engine.Frame(Engine::kFixedStep);
    // The same draws were taken in the same order when the next one agrees.
    play.frames.push_back("next draw " + std::to_string(engine.RandomInt(0, 1 << 30)));
    if (frame % 20 == 0)
      for (std::string& line : testing::DescribeScene(engine)) play.frames.push_back(line);
  }
  play.reusedRoots = engine.FindObjectOfType<Road>()->reusedRoots;
  return play;
}

TEST(TileReuseTest, AReusedTileDrawsAndPlaysAsANewCopy) {
  for (unsigned seed : {3u, 8u}) {
    const Play reusing = PlayRoad(true, seed);
    const Play building = PlayRoad(false, seed);
    EXPECT_GT(reusing.reusedRoots, 5) << "seed " << seed;  // the road did reuse its tiles
    EXPECT_GT(reusing.touches.size(), 50u) << "seed " << seed;
    ASSERT_EQ(reusing.touches, building.touches) << "seed " << seed;
    ASSERT_EQ(reusing.frames.size(), building.frames.size());
    for (size_t i = 0; i < reusing.frames.size(); ++i)
      ASSERT_EQ(reusing.frames[i], building.frames[i]) << "seed " << seed << ", line " << i;
  }
}

}  // namespace
}  // namespace tw
