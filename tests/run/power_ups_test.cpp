// Power-up timers, and the magnet pulling diamonds in.
#include "run/power_ups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/pref_keys.h"
#include "platform/engine/reflect.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "tests/param_names.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

// The run's pieces that power-ups act on, wired as in the Game scene but without a road.
struct RunParts {
  // The engine owns the objects these point to. They stay null until BuildRun has loaded the
  // scene, so no test may use them before that call.
  mechanics* controller = nullptr;
  PowerUpManager* powerUps = nullptr;
  PlayerMovement* movement = nullptr;
  collide* contacts = nullptr;
  GameObject* ball = nullptr;
  GameObject* magnet = nullptr;
  GameObject* boost = nullptr;
};

class PowerUpTest : public testing::EngineTest {
 protected:
  // Builds the run and plays its first frame, which writes the default durations of 5 s.
  void BuildRun() {
    Build([this](Engine& e) {
      GameObject& manager = e.CreateObject("GameManager");
      run_.controller = &manager.AddComponent<mechanics>();
      run_.powerUps = &manager.AddComponent<PowerUpManager>();
      run_.powerUps->Src = &manager.AddComponent<AudioSource>();

      run_.ball = &e.CreateObject("Ball");
      run_.movement = &run_.ball->AddComponent<PlayerMovement>();
      run_.contacts = &run_.ball->AddComponent<collide>();

      run_.magnet = &e.CreateObject("MagnetEffect");
      run_.magnet->tag = "Magnet";
      run_.magnet->AddComponent<RigidBody>().isKinematic = true;
      auto& pull = run_.magnet->AddComponent<SphereCollider>();
      pull.isTrigger = true;
      // With this reach a diamond 5 away is touched as soon as the magnet is switched on, while
      // one at z = 1000 is not.
      pull.radius = 7;
      run_.magnet->AddComponent<Magnet>().Player = run_.ball;
      // Both effect objects start switched off, so a test that finds them active knows that the
      // activation did it.
      run_.magnet->SetActive(false);
      run_.powerUps->Magnet = run_.magnet;

      run_.boost = &e.CreateObject("BoostEffect");
      run_.boost->AddComponent<Boost>().Player = run_.ball;
      run_.boost->SetActive(false);
      run_.powerUps->Boost = run_.boost;
    });
    Frames(1);
  }

  RunParts run_;
};

// ---------------------------------------------------------------- timers

struct Kind {
  const char* name;
  FloatKey key;
  // Pointers to members let one test body drive all three power-ups: each row names the method,
  // the flag and the timer it is about.
  void (PowerUpManager::*activate)();
  bool PowerUpManager::*on;
  float PowerUpManager::*timer;
  // Each effect shows on a different object, so the check gets all the run's parts instead of the
  // manager alone.
  bool (*effectShown)(const RunParts&);
};

// gtest finds this by argument lookup and prints the name in failure messages instead of the bytes
// of the struct.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

const Kind kKinds[] = {
    {"magnet", keys::kMagnet, &PowerUpManager::ActivateMagnet, &PowerUpManager::isMagnetOn,
     &PowerUpManager::MagnetTimer, [](const RunParts& r) { return r.magnet->activeSelf(); }},
    {"multiplier", keys::kMultiplier, &PowerUpManager::ActivateMultiplier,
     &PowerUpManager::isMultiplierOn, &PowerUpManager::MultiplierTimer,
     [](const RunParts& r) { return r.controller->isScoreMultiplierActive; }},
    {"boost", keys::kBoost, &PowerUpManager::ActivateBoost, &PowerUpManager::isBoostOn,
     &PowerUpManager::BoostTimer,
     [](const RunParts& r) { return r.movement->isBoosted && r.boost->activeSelf(); }},
};

class TimerTest : public PowerUpTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // This and the readers below apply the row's member pointers to the manager, so BuildRun must
  // have run first.
  void Activate() { (run_.powerUps->*GetParam().activate)(); }
  bool On() const { return run_.powerUps->*GetParam().on; }
  float Timer() const { return run_.powerUps->*GetParam().timer; }
  bool EffectShown() const { return GetParam().effectShown(run_); }

  // Plays frames until the power-up is off; the number of frames played, or -1 after `limit`.
  // Until then, the effect must show and no end sound may have played.
  int FramesUntilOff(int limit = 2000) {
    // The count is taken afresh on each call, so a second countdown in the same test is not upset
    // by the end sound of the first.
    const int soundsBefore = audio.Count("PowerUpFinished");
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      // The return comes before the checks because on the ending frame the effect is already gone
      // and the sound has already played.
      if (!On()) return frame;
      EXPECT_TRUE(EffectShown()) << "frame " << frame;
      EXPECT_EQ(audio.Count("PowerUpFinished"), soundsBefore) << "frame " << frame;
    }
    // No expected frame count is negative, so a power-up that never ends fails the comparison
    // instead of looping forever.
    return -1;
  }
};

TEST_P(TimerTest, FiveSecondsEndOnTheFrameAfterTheyAreCountedOff) {
  BuildRun();
  Activate();
  ASSERT_TRUE(EffectShown());

  // At 0.01 s a frame, 500 frames count off the 5 s, and frame 501 is the one that finds the time
  // used up and switches off.
  EXPECT_EQ(FramesUntilOff(), 501);
  EXPECT_FALSE(EffectShown());
  ASSERT_EQ(audio.Count("PowerUpFinished"), 1);
  EXPECT_FLOAT_EQ(audio.oneShots.back().volume, 0.27f);

  Frames(100);
  EXPECT_EQ(audio.Count("PowerUpFinished"), 1) << "the end sound plays once";

  // The next pickup gets the full duration again.
  Activate();
  EXPECT_EQ(FramesUntilOff(), 501);
}

TEST_P(TimerTest, APickupWhileRunningRestartsTheFullDuration) {
  BuildRun();
  Activate();
  // 400 frames take 4 s, which leaves 1 s of the 5. The tolerance covers the rounding gathered by
  // repeated subtraction of float steps.
  Frames(400);
  ASSERT_TRUE(On());
  ASSERT_NEAR(Timer(), 1, 1e-3);

  Activate();
  EXPECT_FLOAT_EQ(Timer(), 5);
  // The result is 501 and not 601: the remaining second is replaced, not added to the new 5 s. The
  // cut-off first stretch also plays no end sound, hence a count of one.
  EXPECT_EQ(FramesUntilOff(), 501);
  EXPECT_EQ(audio.Count("PowerUpFinished"), 1);
}

TEST_P(TimerTest, UpdatingTheDurationsWhileRunningRestartsTheNewDuration) {
  BuildRun();
  Activate();
  Frames(200);
  // The stored duration changes while 3 s are still left. UpdateTimers must read it and restart at
  // 8 s, so the end comes after 800 frames plus the one that switches off.
  prefs.SetFloat(GetParam().key, 8);

  run_.powerUps->UpdateTimers();
  EXPECT_TRUE(On());
  EXPECT_FLOAT_EQ(Timer(), 8);
  EXPECT_EQ(FramesUntilOff(), 801);
}

INSTANTIATE_TEST_SUITE_P(PowerUps, TimerTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the magnet's pull

class AttractTest : public PowerUpTest {
 protected:
  // A diamond as tiles have it: a holder that moves, with the collectable gem at its centre.
  Attract& AddDiamond(Vec3 at) {
    // The holder is what travels and the gem is what gets touched and hidden, so the tests read
    // the position from one and the collected state from the other.
    GameObject& holder = engine.CreateObject("Diamond");
    holder.SetPosition(at);
    GameObject& gem = engine.CreateObject("Gem", &holder);
    gem.tag = "Diamonds";
    auto& volume = gem.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 0.7f;
    return gem.AddComponent<Attract>();
  }
  static Vec3 HolderOf(const Attract& diamond) { return diamond.gameObject->parent()->position(); }
  bool Collected(const Attract& diamond) const { return !diamond.gameObject->activeSelf(); }
};

TEST_F(AttractTest, ADiamondFliesToTheMagnetOnlyOnceTheMagnetTouchesIt) {
  BuildRun();
  Attract& diamond = AddDiamond({0, 0, 5});
  Frames(20);
  EXPECT_FALSE(diamond.moving) << "no magnet yet";
  EXPECT_EQ(HolderOf(diamond), (Vec3{0, 0, 5}));

  run_.powerUps->ActivateMagnet();
  Frames(10);
  // A collected gem is switched off, and it raises both the run's own count and the stored balance
  // by one.
  EXPECT_TRUE(Collected(diamond));
  EXPECT_EQ(run_.contacts->money, 1);
  EXPECT_EQ(prefs.GetInt(keys::kGems), 1);
}

TEST_F(AttractTest, SpeedGrowsByOnePercentEachFrame) {
  BuildRun();
  run_.powerUps->ActivateMagnet();
  Attract& diamond = AddDiamond({0, 0, 1000});  // well out of the magnet's reach
  Frames(1);
  diamond.OnTriggerEnter(*run_.ball);  // untagged: no pull
  Frames(5);
  EXPECT_FLOAT_EQ(diamond.speed, 120);
  EXPECT_EQ(HolderOf(diamond), (Vec3{0, 0, 1000}));

  diamond.OnTriggerEnter(*run_.magnet);
  Frames(1);
  // The speed grows before the move, so the first step already uses 120 * 1.01 = 121.2, which over
  // 0.01 s covers 1.212.
  EXPECT_FLOAT_EQ(diamond.speed, 120 * 1.01f);
  EXPECT_NEAR(HolderOf(diamond).z, 1000 - 1.212f, 1e-3);

  Frames(99);
  EXPECT_NEAR(diamond.speed / 120, std::pow(1.01, 100), 1e-3);  // about 2.7 times in a second
  // Each frame covers that frame's speed for 0.01 s: 1.2 * (1.01 + ... + 1.01^100) in all.
  const double covered = 1.2 * 101 * (std::pow(1.01, 100) - 1);
  // The sum comes to about 206.6, which leaves the holder near z = 793.4, still far from being
  // collected. The wider tolerance allows for float rounding over 100 moves.
  EXPECT_NEAR(HolderOf(diamond).z, 1000 - covered, 0.05);
  EXPECT_FALSE(Collected(diamond));
}

// Scripts set the switch by name: the diamond is pulled as if the magnet had touched it.
TEST_F(AttractTest, ADiamondSetMovingByItsFieldFliesToTheMagnet) {
  BuildRun();
  run_.powerUps->ActivateMagnet();
  Attract& diamond = AddDiamond({0, 0, 1000});
  // No touch happens at this distance, so the target that a touch would have supplied is set by
  // hand before the switch is thrown.
  diamond.collision = run_.magnet;
  Frames(1);
  const TypeInfo* info = TypeRegistry::Get().ByType(typeid(Attract));
  ASSERT_NE(info, nullptr);
  // The setter takes the value as text and returns an empty optional when it succeeds; any content
  // would be an error.
  ASSERT_EQ(info->fields.at("moving").set(diamond, "true"), std::nullopt);
  Frames(1);
  EXPECT_NEAR(HolderOf(diamond).z, 1000 - 1.212f, 1e-3);
}

struct ReachCase {
  float endsAt;  // distance from the magnet after one step
  bool collected;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << "ends at " << c.endsAt; }

class AttractReachTest : public AttractTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(AttractReachTest, ADiamondIsCollectedOnlyCloserThanOneToTheMagnet) {
  BuildRun();
  run_.powerUps->ActivateMagnet();
  Frames(1);
  // One quarter-second frame at speed 4 moves the holder exactly 1 towards the magnet.
  Attract& diamond = AddDiamond({0, 0, GetParam().endsAt + 1});
  // An acceleration of 1 keeps the speed from growing, as it is a factor per frame, so the step is
  // 4 * 0.25 = 1. For the case 1.5 the holder goes from 2.5 to 1.5.
  diamond.speed = 4;
  diamond.acceleration = 1;
  diamond.OnTriggerEnter(*run_.magnet);
  engine.Frame(0.25f);

  // The landing point is asserted first, so a wrong step is not mistaken for a wrong collecting
  // distance.
  ASSERT_FLOAT_EQ(HolderOf(diamond).z, GetParam().endsAt);
  EXPECT_EQ(Collected(diamond), GetParam().collected);
  EXPECT_EQ(run_.contacts->money, GetParam().collected ? 1 : 0);
}

// The pair 1.0 and 0.99 pins the limit as strict: a diamond exactly 1 away stays, and one slightly
// closer is taken.
INSTANTIATE_TEST_SUITE_P(Reach, AttractReachTest,
                         ::testing::Values(ReachCase{1.5f, false}, ReachCase{1.0f, false},
                                           ReachCase{0.99f, true}, ReachCase{0.25f, true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so a value
                           // such as 1.5 cannot be put in as it is.
                           return "ends_at_" + testing::NameOf(info.param.endsAt);
                         });

TEST_F(AttractTest, NothingIsCollectedWhileTheBallIsHidden) {
  BuildRun();
  run_.powerUps->ActivateMagnet();
  Frames(1);
  // The diamond begins at 0.5, already within the collecting distance of 1, so the hidden ball is
  // the only thing that holds it back.
  Attract& diamond = AddDiamond({0, 0, 0.5f});
  diamond.OnTriggerEnter(*run_.magnet);
  run_.ball->SetActive(false);
  Frames(20);
  EXPECT_FALSE(Collected(diamond));
  EXPECT_EQ(run_.contacts->money, 0);

  // Collecting is put off, not lost: the first frame with the ball shown takes the diamond, and
  // the 20 frames after it must not count it again.
  run_.ball->SetActive(true);
  Frames(1);
  EXPECT_TRUE(Collected(diamond));
  Frames(20);
  EXPECT_EQ(run_.contacts->money, 1);
  EXPECT_EQ(prefs.GetInt(keys::kGems), 1);
}

}  // namespace
}  // namespace tw
