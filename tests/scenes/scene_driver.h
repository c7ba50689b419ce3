#pragma once
// Both scenes in a test's engine, driven as a player would: a scene loaded and a few frames,
// its objects found by the names the scenes give them, a tap on a button that can be seen.
#include <gtest/gtest.h>

#include <string>

#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "scenes/scenes.h"

namespace tw::scenes {

class SceneDriver {
 public:
  // Registers both scenes in `engine`, with no first-run values over what a test stores.
  void Drive(Engine& engine) {
    driven_ = &engine;
    RegisterScenes(engine, tiles_);
    engine.prefs().SetInt(keys::kFirstPlay, 1);
  }
  void Load(const std::string& scene) {
    driven_->LoadSceneNow(scene);
    Frames(2);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) driven_->Frame(0.01f);
  }
  GameObject& Object(const std::string& name) {
    GameObject* o = driven_->FindAny(name);
    if (!o) ADD_FAILURE() << "the scene has no " << name;
    return o ? *o : *driven_->objects().front();
  }
  bool Shown(const std::string& name) { return Object(name).activeInHierarchy(); }
  std::string TextOf(const std::string& name) { return Object(name).GetComponent<Text>()->text; }
  // A tap on a button the player can see and use, then the frame after it.
  void Press(const std::string& name) {
    Button* button = Object(name).GetComponent<Button>();
    ASSERT_NE(button, nullptr) << name << " is not a button";
    ASSERT_TRUE(button->gameObject->activeInHierarchy()) << name << " is not on screen";
    ASSERT_TRUE(button->interactable) << name << " cannot be pressed";
    button->Press();
    Frames(1);
  }

 private:
  content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
  Engine* driven_ = nullptr;
};

}  // namespace tw::scenes
