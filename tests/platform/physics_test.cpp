// The physics world: body kinds, switches, contact notifications and pair filtering.
#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"

namespace tw {

// Defined in physics_world.cpp: the broadphase pairs of the world holding this collider's body.
size_t BroadphasePairCount(const Collider& member);

namespace {

// Writes down every enter notification its object receives, by the other object's name.
class ContactLog : public ComponentBase<ContactLog> {
 public:
  std::vector<std::string> collisions;
  std::vector<std::string> triggers;
  std::function<void(GameObject&)> onEnter;  // runs after logging, for handlers with effects

  void OnCollisionEnter(GameObject& other) override {
    collisions.push_back(other.name);
    if (onEnter) onEnter(other);
  }
  void OnTriggerEnter(GameObject& other) override {
    triggers.push_back(other.name);
    if (onEnter) onEnter(other);
  }
};

using Names = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
 protected:
  // A static box; `size` is its full extents.
  GameObject& Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
    GameObject& o = engine.CreateObject(name);
    o.transform.localPosition = at;
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
  }

  // The ball: a dynamic sphere of radius 0.5.
  GameObject& Ball(Vec3 at, bool gravity = true) {
    GameObject& o = engine.CreateObject("Ball");
    o.transform.localPosition = at;
    o.AddComponent<SphereCollider>();
    o.AddComponent<RigidBody>().useGravity = gravity;
    return o;
  }

  static RigidBody& Body(GameObject& o) { return *o.GetComponent<RigidBody>(); }
  static ContactLog& Log(GameObject& o) { return o.AddComponent<ContactLog>(); }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Engine::kFixedStep);
  }
  // Places `o` forward along z by `dz` before each step, as the game moves the ball.
  void RollForward(GameObject& o, float dz, int steps) {
    for (int i = 0; i < steps; ++i) {
      Vec3 p = o.position();
      p.z += dz;
      o.SetPosition(p);
      engine.Frame(Engine::kFixedStep);
    }
  }

  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
};

// ---------------------------------------------------------------- body kinds and switches

TEST_F(PhysicsTest, BallRestsOnStaticRoadAndEntersItOnce) {
  Box("Road", {0, -0.5f, 0}, {10, 1, 40});
  GameObject& ball = Ball({0, 2, 0});
  ContactLog& log = Log(ball);

  Steps(300);

  EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(Body(ball).velocity.y, 0.0f, 0.05f);
  // Resting contact jitters around zero distance; it must not re-enter every few steps.
  EXPECT_EQ(log.collisions, Names{"Road"});
}

TEST_F(PhysicsTest, FallingBallReportsItsVelocity) {
  GameObject& ball = Ball({0, 10, 0});
  Steps(50);  // half a second
  float expected = engine.physics().gravity * 0.5f;
  EXPECT_NEAR(Body(ball).velocity.y, expected, 0.05f * -expected);
  EXPECT_LT(ball.position().y, 10 - 2.0f);
}

TEST_F(PhysicsTest, GravitySwitchIsAppliedWhenItChanges) {
  GameObject& ball = Ball({0, 5, 0}, /*gravity=*/false);
  Steps(100);
  EXPECT_FLOAT_EQ(ball.position().y, 5);
  EXPECT_FLOAT_EQ(Body(ball).velocity.y, 0);

  Body(ball).useGravity = true;
  Steps(10);
  EXPECT_LT(Body(ball).velocity.y, 0);
  EXPECT_LT(ball.position().y, 5);
}

TEST_F(PhysicsTest, FrozenAxesStayPutUnderGravityAndVelocity) {
  struct Case {
    const char* name;
    Constraints constraints;
    bool movesX, movesY, movesZ;
  };
  const Case cases[] = {
      {"all", Constraints::FreezePosition(), false, false, false},
      {"y only", {false, true, false, false, false, false}, true, false, true},
      {"x and z", {true, false, true, false, false, false}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& ball = Ball({0, 5, 0});
    Body(ball).constraints = c.constraints;
    Body(ball).SetVelocity({2, 2, 2});

    Steps(20);

    Vec3 p = ball.position();
    Vec3 v = Body(ball).velocity;
    EXPECT_EQ(p.x != 0, c.movesX) << p.x;
    EXPECT_EQ(p.y != 5, c.movesY) << p.y;
    EXPECT_EQ(p.z != 0, c.movesZ) << p.z;
    EXPECT_EQ(v.x != 0, c.movesX) << v.x;
    EXPECT_EQ(v.y != 0, c.movesY) << v.y;
    EXPECT_EQ(v.z != 0, c.movesZ) << v.z;
    ball.SetActive(false);
  }
}

TEST_F(PhysicsTest, PlacedBallKeepsItsVelocity) {
  GameObject& ball = Ball({0, 5, 0}, /*gravity=*/false);
  Body(ball).SetVelocity({0, 0, 5});
  for (int i = 0; i < 10; ++i) {
    Vec3 p = ball.position();
    p.x += 1;  // steering places the ball sideways
    ball.SetPosition(p);
    engine.Frame(Engine::kFixedStep);
  }
  EXPECT_NEAR(ball.position().x, 10, 1e-4f);
  EXPECT_NEAR(ball.position().z, 0.5f, 1e-4f);
  EXPECT_NEAR(Body(ball).velocity.z, 5, 1e-4f);
}

TEST_F(PhysicsTest, ColliderCenterOffsetsTheBody) {
  Box("Road", {0, -0.5f, 0}, {10, 1, 40});
  GameObject& ball = Ball({0, 2, 0});
  ball.GetComponent<SphereCollider>()->center = {0, 1, 0};
  Steps(300);
  // The sphere rests on the road at 0.5; the object sits its center below that.
  EXPECT_NEAR(ball.position().y, -0.5f, 0.02f);
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, BallHittingEnemyEntersOnceOnBothSides) {
  GameObject& enemy = Box("Enemy", {0, 0.5f, 5}, {1, 1, 1.2f});
  enemy.tag = "Enemy";
  ContactLog& enemyLog = Log(enemy);
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& ballLog = Log(ball);

  RollForward(ball, 0.2f, 60);  // reaches the box after about 18 steps, then keeps pushing

  EXPECT_EQ(ballLog.collisions, Names{"Enemy"});
  EXPECT_EQ(enemyLog.collisions, Names{"Ball"});
  EXPECT_TRUE(ballLog.triggers.empty());
  EXPECT_LT(ball.position().z, 5);  // held in front of the box's middle, not carried through
}

TEST_F(PhysicsTest, FastBallCannotPassThroughAnObstacle) {
  // 120 units per second is 1.2 units a step: as much as an obstacle is deep.
  for (float start : {0.0f, 0.3f, 0.6f, 0.9f, 1.19f}) {
    SCOPED_TRACE(start);
    GameObject& enemy = Box("Enemy", {0, 0.5f, 10}, {1, 1, 1.2f});
    GameObject& ball = Ball({0, 0.5f, start}, /*gravity=*/false);
    ContactLog& log = Log(ball);
    for (int i = 1; i <= 12; ++i) {
      ball.SetPosition({0, 0.5f, start + 1.2f * i});
      engine.Frame(Engine::kFixedStep);
    }
    EXPECT_EQ(log.collisions, Names{"Enemy"});
    enemy.SetActive(false);
    ball.SetActive(false);
  }
}

TEST_F(PhysicsTest, TriggerBallPassesThroughAndGetsTriggerEnter) {
  GameObject& enemy = Box("Enemy", {0, 0.5f, 3}, {1, 1, 1.2f});
  ContactLog& enemyLog = Log(enemy);
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& ballLog = Log(ball);
  Body(ball).SetTrigger(true);
  EXPECT_TRUE(Body(ball).isTrigger());

  RollForward(ball, 0.2f, 40);

  EXPECT_EQ(ballLog.triggers, Names{"Enemy"});
  EXPECT_EQ(enemyLog.triggers, Names{"Ball"});
  EXPECT_TRUE(ballLog.collisions.empty());
  EXPECT_TRUE(enemyLog.collisions.empty());
  EXPECT_NEAR(ball.position().z, 8, 1e-3f);  // never pushed
  EXPECT_FLOAT_EQ(ball.position().y, 0.5f);
}

TEST_F(PhysicsTest, MovingVolumeMeetsStaticTriggerOnlyWhenItIsATrigger) {
  // The magnet's volume is a kinematic trigger that follows the ball; diamonds are static
  // triggers. A kinematic solid volume is scenery and meets nothing static.
  for (bool volumeIsTrigger : {true, false}) {
    SCOPED_TRACE(volumeIsTrigger);
    GameObject& diamond = Box("Diamond", {2, 0.5f, 6}, {0.5f, 0.5f, 0.5f}, /*trigger=*/true);
    ContactLog& diamondLog = Log(diamond);
    GameObject& magnet = engine.CreateObject("Magnet");
    magnet.AddComponent<SphereCollider>().radius = 3;
    magnet.GetComponent<SphereCollider>()->isTrigger = volumeIsTrigger;
    magnet.AddComponent<RigidBody>().isKinematic = true;
    ContactLog& magnetLog = Log(magnet);

    RollForward(magnet, 0.2f, 40);

    Names expectMagnet = volumeIsTrigger ? Names{"Diamond"} : Names{};
    Names expectDiamond = volumeIsTrigger ? Names{"Magnet"} : Names{};
    EXPECT_EQ(magnetLog.triggers, expectMagnet);
    EXPECT_EQ(diamondLog.triggers, expectDiamond);
    EXPECT_TRUE(magnetLog.collisions.empty());
    diamond.SetActive(false);
    magnet.SetActive(false);
  }
}

TEST_F(PhysicsTest, KinematicVolumeSwitchedToTriggerStartsMeetingStaticTriggers) {
  GameObject& diamond = Box("Diamond", {0, 0, 0}, {1, 1, 1}, /*trigger=*/true);
  ContactLog& diamondLog = Log(diamond);
  GameObject& magnet = engine.CreateObject("Magnet");
  magnet.AddComponent<SphereCollider>().radius = 2;
  magnet.AddComponent<RigidBody>().isKinematic = true;
  Steps(5);
  EXPECT_TRUE(diamondLog.triggers.empty());

  magnet.GetComponent<RigidBody>()->SetTrigger(true);
  Steps(5);
  EXPECT_EQ(diamondLog.triggers, Names{"Magnet"});
}

// A moving trigger volume (the magnet's) pairs only with what one side is told the entry of:
// nothing could come of the others, which under the magnet are the road and its obstacles.
TEST_F(PhysicsTest, MovingTriggerPairsOnlyWhereASideHearsOfEntries) {
  struct Case {
    const char* name;
    bool volumeHears, boxHears;
  };
  const Case cases[] = {
      {"neither hears", false, false},
      {"the box hears", false, true},
      {"the volume hears", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& box = Box("Box", {0, 0, 0}, {1, 1, 1});
    ContactLog* boxLog = c.boxHears ? &Log(box) : nullptr;
    GameObject& volume = engine.CreateObject("Volume");
    volume.AddComponent<RigidBody>().isKinematic = true;
    auto& sphere = volume.AddComponent<SphereCollider>();
    sphere.radius = 3;
    sphere.isTrigger = true;
    ContactLog* volumeLog = c.volumeHears ? &Log(volume) : nullptr;

    RollForward(volume, 0.1f, 3);

    const bool paired = c.volumeHears || c.boxHears;
    EXPECT_EQ(BroadphasePairCount(*box.GetComponent<Collider>()), paired ? 1u : 0u);
    if (boxLog) EXPECT_EQ(boxLog->triggers, Names{"Volume"});
    if (volumeLog) EXPECT_EQ(volumeLog->triggers, Names{"Box"});
    engine.Destroy(box);
    engine.Destroy(volume);
    Steps(1);
  }
}

// Turning solid puts the volume into the world anew, so its pairs are looked for again: a solid
// kinematic volume is scenery and pairs with nothing static, heard of or not; back to a trigger,
// it pairs with what hears again.
TEST_F(PhysicsTest, MovingTriggerTurnedSolidAndBackPairsAsItIsNow) {
  Box("Quiet", {0, 0, 0}, {1, 1, 1});
  GameObject& heard = Box("Heard", {1, 0, 0}, {1, 1, 1});
  ContactLog& heardLog = Log(heard);
  GameObject& volume = engine.CreateObject("Volume");
  volume.AddComponent<RigidBody>().isKinematic = true;
  auto& sphere = volume.AddComponent<SphereCollider>();
  sphere.radius = 3;
  sphere.isTrigger = true;
  Steps(2);
  ASSERT_EQ(BroadphasePairCount(sphere), 1u);

  sphere.isTrigger = false;
  Steps(2);
  EXPECT_EQ(BroadphasePairCount(sphere), 0u);

  sphere.isTrigger = true;
  Steps(2);
  EXPECT_EQ(BroadphasePairCount(sphere), 1u);
  EXPECT_EQ(heardLog.triggers, (Names{"Volume", "Volume"}));
}

TEST_F(PhysicsTest, NotificationsGoOutByObjectIdAndSkipObjectsDeactivatedMeanwhile) {
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& ballLog = Log(ball);
  GameObject& first = Box("First", {-0.6f, 0.5f, 0}, {1, 1, 1});
  GameObject& second = Box("Second", {0.6f, 0.5f, 0}, {1, 1, 1});
  ContactLog& firstLog = Log(first);
  ContactLog& secondLog = Log(second);
  ballLog.onEnter = [&](GameObject& other) {
    if (other.name == "First") second.SetActive(false);
  };

  Steps(1);

  EXPECT_EQ(ballLog.collisions, (Names{"First", "Second"}));
  EXPECT_EQ(firstLog.collisions, Names{"Ball"});
  EXPECT_TRUE(secondLog.collisions.empty());
}

TEST_F(PhysicsTest, NotificationsSkipObjectsDestroyedMeanwhileAndDisabledComponents) {
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& ballLog = Log(ball);
  ContactLog& disabledLog = Log(ball);
  disabledLog.enabled = false;
  GameObject& enemy = Box("Enemy", {0, 0.5f, 0}, {1, 1, 1});
  bool enemyNotified = false;  // the enemy itself is gone after the frame
  Log(enemy).onEnter = [&](GameObject&) { enemyNotified = true; };
  ballLog.onEnter = [&](GameObject& other) { engine.Destroy(other); };

  Steps(1);

  EXPECT_EQ(ballLog.collisions, Names{"Enemy"});
  EXPECT_TRUE(disabledLog.collisions.empty());
  EXPECT_FALSE(enemyNotified);
}

// ---------------------------------------------------------------- bodies in the world

TEST_F(PhysicsTest, InactiveObjectsHaveNoBodyAndComeBackWhenActivated) {
  GameObject& tile = engine.CreateObject("Tile");
  GameObject& enemy = Box("Enemy", {0, 0.5f, 0}, {1, 1, 1});
  enemy.SetParent(&tile);
  ContactLog& enemyLog = Log(enemy);
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  Body(ball).constraints = Constraints::FreezePosition();  // stays inside the box
  ContactLog& ballLog = Log(ball);
  Steps(1);
  ASSERT_EQ(engine.physics().bodyCount(), 2u);
  ASSERT_EQ(ballLog.collisions, Names{"Enemy"});

  tile.SetActive(false);  // the parent takes its child's body with it
  EXPECT_EQ(engine.physics().bodyCount(), 1u);
  Steps(5);
  EXPECT_EQ(ballLog.collisions, Names{"Enemy"});
  EXPECT_EQ(enemyLog.collisions, Names{"Ball"});

  // The pair was forgotten with the body, so coming back counts as entering again.
  tile.SetActive(true);
  Steps(1);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);
  EXPECT_EQ(ballLog.collisions, (Names{"Enemy", "Enemy"}));
  EXPECT_EQ(enemyLog.collisions, (Names{"Ball", "Ball"}));

  // Even when it is gone for no step at all (a tile recycled within one frame).
  tile.SetActive(false);
  tile.SetActive(true);
  Steps(1);
  EXPECT_EQ(ballLog.collisions, (Names{"Enemy", "Enemy", "Enemy"}));
}

TEST_F(PhysicsTest, ObjectCreatedInactiveGetsNoBody) {
  GameObject& hidden = engine.CreateObject("Hidden");
  hidden.SetActive(false);
  hidden.AddComponent<BoxCollider>();
  Steps(2);
  EXPECT_EQ(engine.physics().bodyCount(), 0u);
  hidden.SetActive(true);
  Steps(1);
  EXPECT_EQ(engine.physics().bodyCount(), 1u);
}

TEST_F(PhysicsTest, DestroyedObjectLeavesTheWorld) {
  GameObject& box = Box("Box", {}, {1, 1, 1});
  Steps(1);
  ASSERT_EQ(engine.physics().bodyCount(), 1u);
  engine.Destroy(box);
  Steps(1);
  EXPECT_EQ(engine.physics().bodyCount(), 0u);
}

TEST_F(PhysicsTest, CopyPlacedRightAfterInstantiateGetsItsBodyThere) {
  GameObject& original = engine.CreateTemplate("Enemy");
  original.AddComponent<BoxCollider>().size = {1, 1, 1.2f};
  GameObject& copy = engine.Instantiate(original);
  copy.SetPosition({0, 0.5f, 50});
  GameObject& ball = Ball({0, 0.5f, 50}, /*gravity=*/false);
  ContactLog& log = Log(ball);

  Steps(1);

  EXPECT_EQ(log.collisions, Names{"Enemy"});
}

TEST_F(PhysicsTest, EachCopyGetsABodyOfItsOwn) {
  GameObject& first = Box("Box", {0, 0, 0}, {1, 1, 1});
  Steps(1);
  GameObject& second = engine.Instantiate(first);
  second.SetPosition({0, 0, 10});
  Steps(1);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);
  engine.Destroy(second);
  Steps(1);
  EXPECT_EQ(engine.physics().bodyCount(), 1u);
}

// Static volumes are not synced every step: each way the game can move one must still reach it.
TEST_F(PhysicsTest, StaticBoxMovedLaterIsFollowed) {
  struct Case {
    const char* name;
    std::function<void(GameObject& enemy, GameObject& holder, GameObject& ahead)> move;
  };
  const Case cases[] = {
      {"placed itself",
       [](GameObject& enemy, GameObject&, GameObject&) {
         enemy.SetPosition({0, 0.5f, 0});
       }},
      {"its parent placed",
       [](GameObject&, GameObject& holder, GameObject&) {
         holder.SetPosition({0, 0, 0});
       }},
      {"moved to a parent at the ball",
       [](GameObject& enemy, GameObject&, GameObject& ahead) { enemy.SetParent(&ahead); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPrefStore prefs;
    Services services{};
    Engine engine(prefs, services);
    GameObject& holder = engine.CreateObject("Holder");
    holder.transform.localPosition = {0, 0, 100};
    GameObject& ahead = engine.CreateObject("Ahead");
    // An empty holder where the ball is.
    GameObject& enemy = engine.CreateObject("Enemy", &holder);
    enemy.transform.localPosition = {0, 0.5f, 0};
    enemy.AddComponent<BoxCollider>();
    GameObject& ball = engine.CreateObject("Ball");
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<RigidBody>().useGravity = false;
    ball.transform.localPosition = {0, 0.5f, 0};
    ContactLog& log = ball.AddComponent<ContactLog>();
    engine.Frame(Engine::kFixedStep);
    engine.Frame(Engine::kFixedStep);
    EXPECT_TRUE(log.collisions.empty());

    c.move(enemy, holder, ahead);
    engine.Frame(Engine::kFixedStep);
    EXPECT_EQ(log.collisions, Names{"Enemy"});
  }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesTheBall) {
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& log = Log(ball);
  GameObject& gate = Box("Gate", {0, 0.5f, 3}, {2, 2, 1});
  gate.AddComponent<RigidBody>().isKinematic = true;

  RollForward(gate, -0.1f, 30);  // the gate comes at the ball and goes past its start

  EXPECT_EQ(log.collisions, Names{"Gate"});
  EXPECT_LT(ball.position().z, -0.5f);
}

// A body is made in the memory of one that left the world (a removed tile's, as a rule): it must
// start as a new body would, not carry the old one's motion. Here the old one last moved from
// far ahead, which Bullet would take for the new gate rushing at the ball.
TEST_F(PhysicsTest, ABodyMadeInTheMemoryOfARemovedOneStartsAtRest) {
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  GameObject& sweep = Box("Sweep", {0, 0.5f, 40}, {2, 2, 1});
  sweep.AddComponent<RigidBody>().isKinematic = true;
  RollForward(sweep, -1, 20);
  sweep.SetActive(false);

  GameObject& gate = Box("Gate", {0, 0.5f, 1}, {2, 2, 1});  // its face just touches the ball
  gate.AddComponent<RigidBody>().isKinematic = true;
  Steps(5);

  EXPECT_NEAR(ball.position().z, 0, 1e-3f);
  EXPECT_NEAR(Body(ball).velocity.z, 0, 1e-3f);
}

// The step walks only the bodies that can move; that list must follow bodies leaving the world
// (which reorders Bullet's own list) and bodies rebuilt for a new kind.
TEST_F(PhysicsTest, MovingBodiesKeepMovingWhenOthersLeaveOrTheirKindChanges) {
  std::vector<GameObject*> early;
  for (int i = 0; i < 5; ++i) early.push_back(&Box("Early", {20.f + 3 * i, 0, 0}, {1, 1, 1}));
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  ContactLog& log = Log(ball);
  GameObject& gate = Box("Gate", {0, 0.5f, 3}, {2, 2, 1});
  gate.AddComponent<RigidBody>().isKinematic = true;
  GameObject& faller = Box("Faller", {10, 5, 0}, {1, 1, 1});
  faller.AddComponent<RigidBody>().isKinematic = true;
  Steps(1);

  for (GameObject* o : early) o->SetActive(false);
  Body(faller).isKinematic = false;  // rebuilt as a dynamic body, so it starts to fall
  RollForward(gate, -0.1f, 30);

  EXPECT_EQ(log.collisions, Names{"Gate"});
  EXPECT_LT(ball.position().z, -0.5f);
  EXPECT_LT(faller.position().y, 4.5f);

  Body(faller).isKinematic = true;  // and back: it stops where it is and follows its transform
  Steps(1);
  faller.SetPosition(ball.position());
  Steps(1);
  EXPECT_EQ(log.collisions, (Names{"Gate", "Faller"}));
}

// A trigger's contacts with boxes come from Bullet's sphere-box algorithm. Boxes made before the
// volume and after it meet it in either order of the pair. Only the volume's rim reaches the
// small box at the side, so the pair stays in the broadphase while they part; the volume's
// centre goes right through the large box.
TEST_F(PhysicsTest, MovingTriggerVolumeEntersEachBoxWhereItsRimFirstMeetsIt) {
  Box("Small", {7.2f, 0, 10}, {1, 1, 1});  // its near face 6.7 from the volume's path
  GameObject& volume = engine.CreateObject("Volume");
  volume.AddComponent<RigidBody>().isKinematic = true;
  auto& sphere = volume.AddComponent<SphereCollider>();
  sphere.radius = 7;
  sphere.isTrigger = true;
  ContactLog& log = Log(volume);
  std::vector<std::pair<std::string, float>> entered;
  log.onEnter = [&](GameObject& box) { entered.emplace_back(box.name, volume.position().z); };
  Box("Large", {0, 0, 20}, {4, 4, 4});

  RollForward(volume, 0.5f, 28);   // to z 14, past the small box
  RollForward(volume, -0.5f, 28);  // back to 0
  RollForward(volume, 0.5f, 60);   // to z 30, through the large box
  RollForward(volume, -0.5f, 28);  // back to 16

  // The rim meets the small box's edge sqrt(7^2 - 6.7^2) = 2.03 before and after it.
  const std::vector<std::pair<std::string, float>> expected = {
      {"Small", 9.5f - 2.03f}, {"Large", 18 - 7}, {"Small", 10.5f + 2.03f},
      {"Small", 9.5f - 2.03f}, {"Large", 18 - 7}, {"Large", 22 + 7}};
  ASSERT_EQ(entered.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entered[i].first, expected[i].first);
    EXPECT_NEAR(entered[i].second, expected[i].second, 0.5f);
  }
}

// A trigger's contacts with a box and a solid body's come from different algorithms; a ball that
// turns solid on the road keeps touching it, so it stays up and enters nothing anew.
TEST_F(PhysicsTest, TriggerBallTurningSolidOnTheRoadStaysOnItWithoutEnteringAgain) {
  Box("Road", {0, -0.5f, 0}, {10, 1, 400});
  GameObject& ball = Ball({0, 0.5f, 0}, /*gravity=*/false);
  Body(ball).SetTrigger(true);
  ContactLog& log = Log(ball);
  RollForward(ball, 0.5f, 20);
  ASSERT_EQ(log.triggers, Names{"Road"});

  Body(ball).SetTrigger(false);
  Body(ball).useGravity = true;
  RollForward(ball, 0.5f, 100);

  EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
  EXPECT_EQ(log.triggers, Names{"Road"});
  EXPECT_TRUE(log.collisions.empty());
}

TEST_F(PhysicsTest, StaticScenerySeeksNoPairsAmongItself) {
  // A heap of overlapping boxes: static ones and kinematic solid ones.
  std::vector<GameObject*> heap;
  for (int i = 0; i < 10; ++i) heap.push_back(&Box("Static", {0.1f * i, 0, 0}, {2, 2, 2}));
  for (int i = 0; i < 5; ++i) {
    GameObject& gate = Box("Gate", {0.1f * i, 0.1f, 0}, {2, 2, 2});
    gate.AddComponent<RigidBody>().isKinematic = true;
  }
  const Collider& member = *heap[0]->GetComponent<Collider>();
  Steps(5);
  EXPECT_EQ(BroadphasePairCount(member), 0u);

  Ball({0, 0, 0}, /*gravity=*/false);
  Steps(1);
  EXPECT_EQ(BroadphasePairCount(member), 15u);  // the ball meets each of them
}

}  // namespace
}  // namespace tw
