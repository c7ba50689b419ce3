// What the run shows on top of its rules, in a real "Game" scene: it follows the game's state,
// and the rules' own state is the same with it as without.
#include "scenes/run_effects.h"

#include <gtest/gtest.h>

#include <string>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "run/power_ups.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

using scenes::RunEffects;
using scenes::SteerHint;

class RunEffectsTest : public testing::EngineTest {
 protected:
  void LoadRun(int playCount = 5) {
    prefs.SetInt(keys::kFirstPlay, 1);
    prefs.SetInt(keys::kPlayCount, playCount);
    scenes::RegisterScenes(engine, tiles_);
    engine.Seed(3);
    engine.LoadSceneNow(names::kGameScene);
    Frames(1);
    effects = engine.FindObjectOfType<RunEffects>();
    ASSERT_NE(effects, nullptr);
    contacts = engine.FindObjectOfType<collide>();
    movement = engine.FindObjectOfType<PlayerMovement>();
    powerUps = engine.FindObjectOfType<PowerUpManager>();
    camera = engine.FindObjectOfType<Camera>();
  }
  // A contact with a new object carrying `tag`, as the physics would deliver it.
  void Touch(const std::string& tag, bool solid) {
    GameObject& other = engine.CreateObject("Touched");
    other.tag = tag;
    if (solid)
      contacts->OnCollisionEnter(other);
    else
      contacts->OnTriggerEnter(other);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  GameObject* Banner() const { return effects->bannerPlate->gameObject; }

  const content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
  RunEffects* effects = nullptr;
  collide* contacts = nullptr;
  PlayerMovement* movement = nullptr;
  PowerUpManager* powerUps = nullptr;
  Camera* camera = nullptr;
};

// Each diamond: a burst at the ball and a "+1" that rises with it; diamonds in quick succession
// count up on one text; a later one starts a new text.
TEST_F(RunEffectsTest, DiamondsBurstAndCountUpAboveTheBall) {
  LoadRun();
  int plays = effects->diamondBurst->plays;
  Touch(names::kDiamondTag, false);
  Frames(1);
  EXPECT_EQ(contacts->money, 1);
  EXPECT_EQ(effects->diamondBurst->plays, plays + 1);
  ASSERT_EQ(effects->plusOnes->pops.size(), 1u);
  EXPECT_EQ(effects->plusOnes->pops.back().text, "+1");
  EXPECT_EQ(effects->plusOnes->anchor, engine.FindAny(names::kBallObject));

  Touch(names::kDiamondTag, false);
  Touch(names::kDiamondTag, false);
  Frames(1);
  ASSERT_EQ(effects->plusOnes->pops.size(), 1u);
  EXPECT_EQ(effects->plusOnes->pops.back().text, "+3");
  EXPECT_EQ(effects->diamondBurst->plays, plays + 2) << "one burst a frame with diamonds";

  Seconds(1);
  Touch(names::kDiamondTag, false);
  Frames(1);
  EXPECT_EQ(effects->plusOnes->pops.back().text, "+1");
  EXPECT_EQ(effects->plusOnes->pops.size(), 1u) << "faded texts are forgotten";
}

// A pickup shows its power-up's name in its colour for a moment; the same pickup again while it
// runs shows it again.
TEST_F(RunEffectsTest, APickupShowsItsPowerUpsBanner) {
  LoadRun();
  EXPECT_FALSE(Banner()->activeSelf());
  struct Pickup {
    const char* tag;
    size_t look;
  };
  for (Pickup p : {Pickup{names::kMagnetPickupTag, 0}, Pickup{names::kMultiplierPickupTag, 1},
                   Pickup{names::kBoostPickupTag, 2}, Pickup{names::kMagnetPickupTag, 0}}) {
    SCOPED_TRACE(p.tag);
    Seconds(0.5f);
    Touch(p.tag, false);
    Frames(1);
    EXPECT_TRUE(Banner()->activeSelf());
    EXPECT_EQ(effects->banner->text, effects->looks[p.look].name);
    EXPECT_EQ(effects->banner->color.r, effects->looks[p.look].color.r);
    EXPECT_EQ(effects->banner->color.g, effects->looks[p.look].color.g);
  }
  Seconds(RunEffects::kBannerSeconds + 0.1f);
  EXPECT_FALSE(Banner()->activeSelf());
  EXPECT_EQ(effects->looks[0].name, "MAGNET");
}

// A crash shakes and flashes the picture for a moment; the camera itself stays where the run
// controller puts it.
TEST_F(RunEffectsTest, ACrashShakesAndFlashesThePictureOnly) {
  LoadRun();
  Seconds(0.3f);
  auto* controller = engine.FindObjectOfType<mechanics>();
  Touch(names::kEnemyTag, true);
  Frames(3);
  EXPECT_GT(camera->flash.a, 0.2f);
  EXPECT_GT(camera->shakeOffset.Length(), 0.01f);
  const Vec3 ball = engine.FindAny(names::kBallObject)->position();
  const Vec3 at = camera->gameObject->position();
  EXPECT_FLOAT_EQ(at.x, 0);
  EXPECT_FLOAT_EQ(at.z - ball.z, controller->r);
  Seconds(RunEffects::kShakeSeconds + 0.05f);
  EXPECT_EQ(camera->flash.a, 0);
  EXPECT_EQ(camera->shakeOffset, Vec3{});
}

// After a continue, a ring around the ball shrinks through the grace period and goes with it.
TEST_F(RunEffectsTest, TheGracePeriodShowsAShrinkingRingAroundTheBall) {
  prefs.SetInt(keys::kMoney, 500);
  LoadRun();
  EXPECT_FALSE(effects->graceRing->activeSelf());
  Touch(names::kEnemyTag, true);
  Seconds(collide::kCrashPause + 0.1f);
  engine.FindObjectOfType<Respawn>()->Cont200();
  Frames(2);
  ASSERT_TRUE(effects->graceRing->activeSelf());
  float first = effects->graceRing->transform.localScale.x;
  Seconds(1.5f);
  float later = effects->graceRing->transform.localScale.x;
  EXPECT_LT(later, first);
  Vec3 ball = engine.FindAny(names::kBallObject)->position();
  EXPECT_NEAR(effects->graceRing->position().x, ball.x, 1e-4f);
  EXPECT_NEAR(effects->graceRing->position().z, ball.z, 1e-4f);
  Seconds(PlayerMovement::kGraceSeconds - 1.5f + 0.1f);
  EXPECT_FALSE(movement->TakeCTRL->activeSelf());
  EXPECT_FALSE(effects->graceRing->activeSelf());
}

// The boost widens the view while it lasts, and the view narrows again after it.
TEST_F(RunEffectsTest, TheBoostWidensTheView) {
  LoadRun();
  EXPECT_EQ(camera->extraFieldOfView, 0);
  powerUps->ActivateBoost();
  Seconds(1);
  EXPECT_NEAR(camera->extraFieldOfView, RunEffects::kBoostExtraFieldOfView, 0.5f);
  Seconds(powerUps->BoostTime + 1);
  EXPECT_FALSE(movement->isBoosted);
  EXPECT_LT(camera->extraFieldOfView, 0.5f);
}

bool HintShown(Engine& engine) {
  GameObject* shown = engine.FindAny("SteerHintShown");
  return shown && shown->activeInHierarchy();
}

// "DRAG TO STEER" until the run's first steer, hidden while the ball cannot steer; never past
// the first runs.
TEST_F(RunEffectsTest, TheSteeringHintShowsUntilTheRunsFirstSteer) {
  LoadRun(SteerHint::kFirstRuns + 1);
  Frames(1);
  EXPECT_FALSE(HintShown(engine)) << "a player past the first runs";
  LoadRun(1);
  ASSERT_NE(engine.FindObjectOfType<SteerHint>(), nullptr);
  Frames(1);
  EXPECT_TRUE(HintShown(engine));
  movement->enabled = false;  // as the options panel does
  Frames(1);
  EXPECT_FALSE(HintShown(engine));
  movement->enabled = true;
  Seconds(1);
  EXPECT_TRUE(HintShown(engine)) << "the hint left before the first steer";
  movement->move->SetValueFromInput(1.5f);
  Frames(1);
  EXPECT_FALSE(HintShown(engine));
  movement->move->SetValueFromInput(0);
  Frames(1);
  EXPECT_FALSE(HintShown(engine)) << "the hint came back in the same run";
}

// A player who did not steer sees it again on the next run; once they have steered in three
// runs it is gone, and it never shows past the first runs.
TEST_F(RunEffectsTest, TheSteeringHintReturnsUntilThePlayerHasSteeredInThreeRuns) {
  struct Run {
    bool steers;
    bool hintShown;
  };
  const Run runs[] = {{false, true}, {true, true}, {false, true},
                      {true, true},  {true, true}, {false, false}};
  int playCount = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE("run " + std::to_string(playCount + 1));
    LoadRun(++playCount);
    Frames(1);
    EXPECT_EQ(HintShown(engine), run.hintShown);
    if (run.steers) movement->move->SetValueFromInput(1);
    Seconds(1);
    EXPECT_FALSE(run.steers && HintShown(engine));
  }
}

}  // namespace
}  // namespace tw
