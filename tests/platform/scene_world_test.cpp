// The physics world's Bullet world walks only the bodies that can move, in the order of Bullet's
// own list. It must step exactly as Bullet's world does on the same bodies, also after bodies
// leave it: Bullet then moves its last body into the hole, which changes the order of its passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/bullet_scene_world.h"

namespace tw {
namespace {

// A pile of balls dropped onto a floor, beside a block that slides under them; the same bodies
// in the same order whichever world `World` is.
template <class World>
class Pile {
 public:
  static constexpr int kBalls = 12;

  Pile() {
    world.setGravity({0, -30, 0});
    world.setForceUpdateAllAabbs(false);  // as the game's world: sleeping bodies keep theirs
    Add(std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), Kind::kStatic, {0, -0.5f, 0});
    for (int i = 0; i < kBalls; ++i)
      Add(std::make_unique<btSphereShape>(0.5f), Kind::kDynamic,
          {(i % 3) * 0.9f - 0.9f, 1 + (i / 3) * 1.1f, ((i * 7) % 3) * 0.3f});
    block =
        Add(std::make_unique<btBoxShape>(btVector3(1, 0.5f, 1)), Kind::kKinematic, {-4, 0.5f, 0});
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      btTransform t = block->getWorldTransform();
      t.getOrigin() += btVector3(0.05f, 0, 0);
      block->setWorldTransform(t);
      world.stepSimulation(0.01f, 0);
    }
  }

  void Remove(int ball) {
    btRigidBody* body = bodies[1 + ball].get();
    world.removeRigidBody(body);
    removed.push_back(body);
  }

  // Every body still in the world: its place and velocity, to the last bit.
  std::vector<std::string> State() const {
    std::vector<std::string> lines;
    for (const auto& body : bodies) {
      if (std::find(removed.begin(), removed.end(), body.get()) != removed.end()) continue;
      const btVector3& p = body->getWorldTransform().getOrigin();
      const btVector3& v = body->getLinearVelocity();
      char line[160];
      std::snprintf(line, sizeof line, "%a %a %a | %a %a %a", p.x(), p.y(), p.z(), v.x(), v.y(),
                    v.z());
      lines.push_back(line);
    }
    return lines;
  }

 private:
  enum class Kind { kStatic, kDynamic, kKinematic };

  // Made as the game's physics world makes its bodies: switches first, then into the world.
  btRigidBody* Add(std::unique_ptr<btCollisionShape> shape, Kind kind, const btVector3& at) {
    const float mass = kind == Kind::kDynamic ? 1 : 0;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    shapes.push_back(std::move(shape));
    btRigidBody* body = bodies.back().get();
    if (kind == Kind::kKinematic)
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kind != Kind::kStatic) body->setActivationState(DISABLE_DEACTIVATION);  // never sleep
    world.addRigidBody(body);
    return body;
  }

  // Before the world, which still reaches them as it goes.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btRigidBody*> removed;
  btRigidBody* block = nullptr;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &configuration};
};

TEST(SceneWorldTest, StepsAsBulletsOwnWorldDoesAlsoAfterBodiesLeave) {
  Pile<SceneWorld> ours;
  Pile<btDiscreteDynamicsWorld> bullets;
  ours.Steps(40);
  bullets.Steps(40);
  ASSERT_EQ(ours.State(), bullets.State()) << "before any body left";

  for (int ball : {1, 4}) {
    ours.Remove(ball);
    bullets.Remove(ball);
  }
  ours.Steps(120);
  bullets.Steps(120);
  EXPECT_EQ(ours.State(), bullets.State());
}

}  // namespace
}  // namespace tw
