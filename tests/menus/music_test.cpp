// The music controller across scenes, the volume slider and the sound switch.
#include <gtest/gtest.h>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "menus/music_controller.h"
#include "run/mechanics.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

class MusicTest : public testing::EngineTest {
 protected:
  // Scenes A and B share one builder, so a load of either brings another object with the music
  // tag. The source and the slider start at 0.5, which lets a test tell a stored 0.3 or 0.8 from
  // the scene's own value.
  void SetUp() override {
    auto scene = [](Engine& e) {
      GameObject& music = e.CreateObject("Music");
      music.tag = names::kMusicTag;
      auto& source = music.AddComponent<AudioSource>();
      source.volume = 0.5f;
      auto& controller = music.AddComponent<EnemySpawner>();
      controller.mixer = &source;
      controller.vol = &e.CreateObject("Volume").AddComponent<Slider>();
      controller.vol->value = 0.5f;
      e.CreateObject("Manager").AddComponent<mechanics>();
    };
    engine.RegisterScene("A", scene);
    engine.RegisterScene("B", scene);
  }
  std::vector<GameObject*> Controllers() const {
    std::vector<GameObject*> live;
    // An object already destroyed can still be found until the frame ends, so those marked
    // pendingDestroy are left out.
    for (GameObject* o : engine.FindGameObjectsWithTag(names::kMusicTag))
      if (!o->pendingDestroy) live.push_back(o);
    return live;
  }
  Slider* SceneSlider() const { return engine.FindAny("Volume")->GetComponent<Slider>(); }
};

TEST_F(MusicTest, TheFirstControllerStaysAndLaterCopiesGo) {
  engine.LoadSceneNow("A");
  Frames(1);
  GameObject* first = Controllers().at(0);
  // A different scene first, then a reload of the scene already showing; the pointer from the
  // first load must come through both.
  for (const char* scene : {"B", "A", "A"}) {
    engine.LoadSceneNow(scene);
    Frames(2);
    ASSERT_EQ(Controllers().size(), 1u) << scene;
    EXPECT_EQ(Controllers()[0], first);
  }
}

TEST_F(MusicTest, TheStoredVolumeTakesOverAfterOneSecond) {
  prefs.SetFloat(keys::kVolume, 0.3f);
  engine.LoadSceneNow("A");
  auto* music = engine.FindObjectOfType<EnemySpawner>();
  // After 99 frames the mixer still has the scene's 0.5, and by 101 the stored 0.3 has reached
  // both mixer and slider. The exact frame on which the wait ends is left open.
  Frames(99);
  EXPECT_FLOAT_EQ(music->mixer->volume, 0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(music->mixer->volume, 0.3f);
  EXPECT_FLOAT_EQ(music->vol->value, 0.3f);
}

TEST_F(MusicTest, TheSliderSetsAndStoresTheVolumeInLaterScenesToo) {
  engine.LoadSceneNow("A");
  Frames(120);
  engine.LoadSceneNow("B");
  Frames(1);
  auto* music = Controllers().at(0)->GetComponent<EnemySpawner>();
  // This is B's slider, while the controller came from A, so SetLevel has to read the slider of
  // the scene now showing.
  SceneSlider()->value = 0;
  music->SetLevel();
  EXPECT_FLOAT_EQ(music->mixer->volume, 0);
  // Zero is a real volume here, so the key's presence is checked apart from its value.
  EXPECT_TRUE(prefs.HasKey(keys::kVolume));
  EXPECT_FLOAT_EQ(prefs.GetFloat(keys::kVolume), 0);
}

TEST_F(MusicTest, ASliderGoneWithItsSceneIsLeftAlone) {
  prefs.SetInt(keys::kFirstPlay, 1);  // not a first launch: the stored volume stays as it is
  prefs.SetFloat(keys::kVolume, 0.8f);
  engine.RegisterScene("Silent", [](Engine& e) { e.CreateObject("Nothing"); });
  engine.LoadSceneNow("A");
  Frames(1);
  auto* music = Controllers().at(0)->GetComponent<EnemySpawner>();
  engine.LoadSceneNow("Silent");  // the slider goes; the routine then resumes without it
  Frames(120);
  EXPECT_FLOAT_EQ(music->mixer->volume, 0.8f);
  // With no slider to read, SetLevel must not overwrite the stored 0.8.
  music->SetLevel();
  EXPECT_FLOAT_EQ(prefs.GetFloat(keys::kVolume), 0.8f);
}

TEST_F(MusicTest, TheSoundSwitchPausesAllAudio) {
  engine.LoadSceneNow("A");
  auto* controller = engine.FindObjectOfType<mechanics>();
  controller->ToggleSound(false);
  EXPECT_TRUE(audio.paused());
  controller->ToggleSound(true);
  EXPECT_FALSE(audio.paused());
  EXPECT_FALSE(prefs.HasKey(keys::kVolume));  // nothing is stored
}

}  // namespace
}  // namespace tw
