// The real "Game" scene with the shipped tiles: how its components, wired by the scene, behave
// together.
#include <gtest/gtest.h>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "economy/upgrade.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() { scenes::RegisterScenes(engine, tiles); }
  void Load(const char* scene = names::kGameScene) {
    engine.Seed(1);
    engine.LoadSceneNow(scene);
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
  testing::RecordingAudio audio;
  Services services{&audio, nullptr};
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

// Every scene builds its own sound switch; it shows the sound as the audio system has it, so
// the first tap after a scene change always does what it shows.
TEST_F(GameSceneTest, TheSoundSwitchShowsTheSoundAcrossSceneChanges) {
  Load(names::kMainMenuScene);
  Toggle* menuSwitch = &Find<Toggle>("SoundToggle");
  EXPECT_TRUE(menuSwitch->isOn);
  menuSwitch->SetFromInput(false);
  ASSERT_TRUE(audio.paused());

  Load(names::kGameScene);
  Toggle& runSwitch = Find<Toggle>("SoundToggle");
  EXPECT_FALSE(runSwitch.isOn) << "muted, but the run's switch shows ON";
  runSwitch.SetFromInput(true);
  EXPECT_FALSE(audio.paused()) << "the first tap did not unmute";

  Load(names::kMainMenuScene);
  EXPECT_TRUE(Find<Toggle>("SoundToggle").isOn);
}

}  // namespace
}  // namespace tw
