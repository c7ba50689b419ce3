#pragma once
// A run of the "Game" scene that goes on for as long as frames are asked for, with nothing drawn.
// The ball is kept a trigger with gravity off so it never crashes, and it weaves across the road
// so that it picks up diamonds and power-ups and smashes through obstacles as a player's run would.
// The same seed gives the same road and the same path every time, so two runs can be compared
// frame by frame.
#include <cmath>

#include "bench/bench_support.h"
#include "common/game_names.h"
#include "platform/engine.h"
#include "run/power_ups.h"
#include "run/track.h"

namespace tw::bench {

struct RunSetup {
  RigStore store = RigStore::kSqliteFile;
  bool magnetAlwaysOn = false;  // the magnet's volume follows the ball all run long
  bool twiceTheDiamonds = false;
};

// A second diamond a unit along the road from each one, on the side that stays on the tile.
inline void DoubleTheDiamonds(content::TileSet& tiles) {
  for (content::TileLayout& layout : tiles.layouts) {
    const size_t count = layout.diamonds.size();
    for (size_t i = 0; i < count; ++i) {
      content::Vec3f second = layout.diamonds[i];
      second.z += second.z + 1 < content::kTileLength ? 1.f : -1.f;
      layout.diamonds.push_back(second);
    }
  }
}

class EndlessRun {
 public:
  explicit EndlessRun(RunSetup setup = {})
      : setup_(setup), rig_(setup.store, setup.twiceTheDiamonds ? DoubleTheDiamonds : TileEdit{}) {
    body_ = engine_.Find(names::kBallObject)->GetComponent<RigidBody>();
    ballVolume_ = body_->collider();
    steering_ = engine_.Find(names::kSteeringObject)->GetComponent<Slider>();
    pool_ = engine_.FindObjectOfType<poolmanager>();
    powerUps_ = engine_.FindObjectOfType<PowerUpManager>();
  }

  void Frame() {
    KeepBallAlive();
    if (setup_.magnetAlwaysOn && !powerUps_->isMagnetOn) powerUps_->ActivateMagnet();
    float t = static_cast<float>(engine_.time());
    steering_->SetValueFromInput(3.5f * std::sin(t * 1.7f));
    engine_.Frame(Engine::kFixedStep);
  }

  const poolmanager& pool() const { return *pool_; }
  const SqlitePrefStore& store() const { return static_cast<SqlitePrefStore&>(*rig_.prefs); }
  Engine& engine() { return engine_; }

 private:
  // The end of a boost and its grace period turn the ball solid again; undo that before the
  // next physics step. The ball's volume is looked up once: a lookup a frame is the harness's
  // cost, not the game's, and the frames timed here are the game's.
  void KeepBallAlive() {
    ballVolume_->isTrigger = true;
    body_->useGravity = false;
  }

  RunSetup setup_;
  GameRig rig_;
  Engine& engine_ = rig_.engine;
  RigidBody* body_ = nullptr;
  Collider* ballVolume_ = nullptr;
  Slider* steering_ = nullptr;
  poolmanager* pool_ = nullptr;
  PowerUpManager* powerUps_ = nullptr;
};

}  // namespace tw::bench
