#pragma once
// A suite run on each of the game's two scenes, the main menu and the run, each loaded with the
// shipped layouts into an engine of its own.
#include <gtest/gtest.h>

#include <string>

#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "scenes/scenes.h"

namespace tw::scenes::testing {

class EachSceneTest : public ::testing::TestWithParam<std::string> {
 protected:
  void LoadTheScene() {
    RegisterScenes(engine_, tiles_);
    engine_.LoadSceneNow(GetParam());
  }

  content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs_;
  Services services_{};
  Engine engine_{prefs_, services_};
};

inline auto EveryScene() { return ::testing::Values(names::kMainMenuScene, names::kGameScene); }

inline std::string SceneName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param == names::kGameScene ? "Game" : "MainMenu";
}

}  // namespace tw::scenes::testing
