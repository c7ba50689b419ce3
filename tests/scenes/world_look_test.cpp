// The obstacles and gates of a run stand out from the road the player chose, on every face the
// sun shades, for every road the shop sells and for the road of a first run.
#include "scenes/world_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/contrast.h"
#include "platform/engine/lighting.h"
#include "run/track.h"
#include "scenes/economy_panels.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

TEST(ContrastRatio, MatchesTheAccessibilityGuidelinesFigures) {
  const Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
  EXPECT_NEAR(ContrastRatio(black, white), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio(white, black), 21.0f, 0.01f);  // either order
  EXPECT_NEAR(ContrastRatio(white, white), 1.0f, 1e-4f);
  // Mid grey #767676 is the lightest grey that passes 4.5:1 on white.
  const Color grey{0x76 / 255.0f, 0x76 / 255.0f, 0x76 / 255.0f, 1};
  EXPECT_NEAR(ContrastRatio(grey, white), 4.54f, 0.01f);
  // Green weighs most in luminance, blue least.
  EXPECT_GT(ContrastRatio({0, 1, 0, 1}, black), ContrastRatio({0, 0, 1, 1}, black) * 5);
}

// The road's colour decides between two pairs of hazard colours. On each grey from black to
// white the pair chosen must read at least as well as the other on its weakest face, the sides
// included, which the sun shades most.
TEST(HazardColorsTest, ThePairChosenForEachGreyRoadReadsBestOnItsWeakestFace) {
  const scenes::HazardColors onBlack = scenes::HazardColorsFor({0, 0, 0, 1});
  const scenes::HazardColors onWhite = scenes::HazardColorsFor({1, 1, 1, 1});
  ASSERT_NE(onBlack.obstacle, onWhite.obstacle);
  auto weakest = [](const scenes::HazardColors& pair, const Color& road) {
    const Color roadTop = Shaded(road, SunlightOn({0, 1, 0}));
    float ratio = 21;
    for (const Color& hazard : {pair.obstacle, pair.gate})
      for (const Vec3& face : {Vec3{0, 1, 0}, Vec3{0, 0, -1}, Vec3{-1, 0, 0}, Vec3{1, 0, 0}})
        ratio = std::min(ratio, ContrastRatio(Shaded(hazard, SunlightOn(face)), roadTop));
    return ratio;
  };
  for (int step = 0; step <= 40; ++step) {
    const float grey = step / 40.0f;
    SCOPED_TRACE("grey " + std::to_string(grey));
    const Color road{grey, grey, grey, 1};
    const scenes::HazardColors chosen = scenes::HazardColorsFor(road);
    const scenes::HazardColors& other = chosen.obstacle == onBlack.obstacle ? onWhite : onBlack;
    EXPECT_GE(weakest(chosen, road), weakest(other, road));
  }
}

class HazardContrastTest : public testing::EngineTest {
 protected:
  size_t HazardsInTheLayouts() const {
    size_t n = 0;
    for (const content::TileLayout& layout : tiles_.layouts) {
      n += layout.obstacles.size() + layout.gates.size();
      for (const content::CubeSet& set : layout.cubeSets) n += set.cubes.size();
    }
    return n;
  }
  const content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
};

// For each stored road: load a run, let it start, and measure every obstacle and gate (the
// templates the track copies) against the road the run shows.
TEST_F(HazardContrastTest, EveryHazardStandsOutFromEveryRoad) {
  const Vec3 faces[] = {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};  // top, front, sides
  scenes::ShopLooks looks = scenes::MakeShopLooks();
  for (int road = 0; road <= static_cast<int>(looks.roads.size()); ++road) {
    SCOPED_TRACE("rmat " + std::to_string(road) + (road == 0 ? " (a first run)" : ""));
    prefs.SetInt(keys::kFirstPlay, road == 0 ? 0 : 1);
    prefs.SetInt(keys::kRoad, road);
    scenes::RegisterScenes(engine, tiles_);
    engine.LoadSceneNow(names::kGameScene);
    Frames(1);

    const GameObject* start = engine.FindAny(names::kStartRoadObject);
    ASSERT_NE(start, nullptr);
    Color roadColor = start->GetComponent<MeshRenderer>()->material->color;
    if (road > 0) EXPECT_EQ(roadColor, looks.roads[road - 1]->color);
    Color roadTop = Shaded(roadColor, SunlightOn({0, 1, 0}));

    // The layouts the track copies, and every piece of them, at any depth.
    std::vector<const GameObject*> pieces;
    for (const GameObject* tile : engine.FindObjectOfType<poolmanager>()->tilePrefabs)
      pieces.push_back(tile);
    size_t templates = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const GameObject* object = pieces[i];
      pieces.insert(pieces.end(), object->children().begin(), object->children().end());
      if (object->tag != names::kEnemyTag) continue;
      ++templates;
      const auto* mesh = object->GetComponent<MeshRenderer>();
      ASSERT_NE(mesh, nullptr) << object->name;
      for (const Vec3& face : faces) {
        float ratio = ContrastRatio(Shaded(mesh->material->color, SunlightOn(face)), roadTop);
        EXPECT_GE(ratio, 3.0f) << object->name << " face (" << face.x << ", " << face.y << ", "
                               << face.z << ")";
      }
    }
    EXPECT_EQ(templates, HazardsInTheLayouts()) << "not every obstacle, cube and gate was seen";
  }
}

}  // namespace
}  // namespace tw
