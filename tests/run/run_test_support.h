#pragma once
// A real engine for one test, with an in-memory store and a sound output that records what it
// was asked to play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"

namespace tw::testing {

class RecordingAudio : public AudioOut {
 public:
  struct OneShot {
    std::string clip;
    float volume;
  };
  std::vector<OneShot> oneShots;

  int Count(const std::string& clip) const {
    int n = 0;
    for (const OneShot& s : oneShots) n += s.clip == clip ? 1 : 0;
    return n;
  }

  void PlayOneShot(const AudioClip& clip, float volume) override {
    oneShots.push_back({clip.name, volume});
  }
  void StartLoop(const void*, const AudioClip&, float) override {}
  void StopLoop(const void*) override {}
  void SetLoopVolume(const void*, float) override {}
  void SetPaused(bool paused) override { paused_ = paused; }
  bool paused() const override { return paused_; }

 private:
  bool paused_ = false;
};

class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.01f;  // the game runs at 100 frames per second

  // Registers `builder` as the scene "Test" and loads it; nothing has started yet.
  void Build(SceneBuilder builder) {
    engine.RegisterScene("Test", std::move(builder));
    engine.LoadSceneNow("Test");
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(kFrame);
  }
  bool IsAlive(long long id) const {
    for (const auto& o : engine.objects())
      if (o->id == id && !o->pendingDestroy) return true;
    return false;
  }

  MemoryPrefStore prefs;
  RecordingAudio audio;
  Services services{&audio, nullptr};
  Engine engine{prefs, services};
};

}  // namespace tw::testing
