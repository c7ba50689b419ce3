// The real "Game" scene with the shipped tiles: how its components, wired by the scene, behave
// together.
#include <gtest/gtest.h>

#include "content/tile_loader.h"
#include "economy/upgrade.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/game_names.h"
#include "run/pref_keys.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() { scenes::RegisterScenes(engine, tiles); }
  void Load() {
    engine.Seed(1);
    engine.LoadSceneNow(names::kGameScene);
    engine.Frame(0.01f);
  }
  template <class T>
  T& Find(const std::string& objectName) {
    GameObject* o = engine.FindAny(objectName);
    EXPECT_NE(o, nullptr) << objectName;
    return *o->GetComponent<T>();
  }
  template <class T>
  T& TheOne() {
    return *static_cast<T*>(engine.FindComponentByType(typeid(T), true));
  }

  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
};

// The ring sits on the power-up panel, hidden when the scene starts: it still shows what has
// been bought, before the panel is opened and before any purchase.
TEST_F(GameSceneTest, TheUpgradeRingShowsTheStoredDurationsFromTheStart) {
  struct Case {
    float magnet, boost, multiplier;
  };
  for (Case c : {Case{0, 0, 0}, Case{4, 6, 5}}) {
    prefs.SetFloat(keys::kMagnet, c.magnet);
    prefs.SetFloat(keys::kBoost, c.boost);
    prefs.SetFloat(keys::kMultiplier, c.multiplier);
    Load();
    EXPECT_FALSE(engine.FindAny("PowerUpPanel")->activeInHierarchy());
    const Upgrade& upgrades = TheOne<Upgrade>();
    float maxima = static_cast<float>(upgrades.MaxMagnetDuration + upgrades.MaxBoostDuration +
                                      upgrades.MaxMultiplierDuration);
    EXPECT_FLOAT_EQ(Find<Image>("UpgradeProgress").fillAmount,
                    (c.magnet + c.boost + c.multiplier) / maxima);
  }
}

}  // namespace
}  // namespace tw
