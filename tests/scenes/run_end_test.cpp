// The end of a run in the real "Game" scene: the run raises it, the scene's wiring does the rest.
#include <gtest/gtest.h>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/collide.h"
#include "run/power_ups.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

// The last step of a game over is the upgrade panel's refresh, which reloads the power-up
// durations bought since the load.
TEST(RunEndTest, AGameOverEndsWithTheUpgradesReloadingTheDurations) {
  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  testing::RecordingAudio audio;
  Services services{&audio, nullptr};
  Engine engine{prefs, services};
  scenes::RegisterScenes(engine, tiles);
  prefs.SetFloat(keys::kMagnet, 2);
  engine.Seed(1);
  engine.LoadSceneNow(names::kGameScene);
  engine.Frame(0.01f);
  auto* timers = engine.FindObjectOfType<PowerUpManager>();
  ASSERT_NE(timers, nullptr);
  ASSERT_FLOAT_EQ(timers->MagnetTime, 2);
  prefs.SetFloat(keys::kMagnet, 5);
  engine.FindObjectOfType<collide>()->GameOver();
  EXPECT_FLOAT_EQ(timers->MagnetTime, 5);
}

}  // namespace
}  // namespace tw
