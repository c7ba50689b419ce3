#pragma once
// Rigid bodies and collision volumes. The world behind them is Bullet (physics_world.cpp).
//
// - An object with a Collider and no RigidBody is static: it never moves.
// - A RigidBody with isKinematic is moved by its transform (gates, the magnet's volume).
// - A RigidBody without isKinematic is dynamic (the ball): gravity acts on it, contacts push it,
//   and placing it directly through its transform is allowed (it keeps its velocity).
// - A trigger volume never pushes; it reports entry with every volume it touches.
// - "Entered": a pair that touches in this step and did not in the previous one. A pair with a
//   trigger on either side calls OnTriggerEnter on both objects' components; a solid pair calls
//   OnCollisionEnter. A pair is only tested when at least one side is dynamic or a moving
//   trigger, so static and kinematic scenery never pays for pairs among itself.
#include <functional>
#include <memory>

#include "platform/engine/object.h"

namespace tw {

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // offset from the object's position

  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroy() override;

  // The collider's body in the physics world. A copy of a collider belongs to no world yet (it
  // gets a body of its own when it is activated), so a copy starts without the original's.
  struct WorldLink {
    void* body = nullptr;       // owned by the PhysicsWorld
    bool awaitingBody = false;  // added; its body is made at the next step
    WorldLink() = default;
    WorldLink(const WorldLink&) {}
    WorldLink& operator=(const WorldLink&) = delete;
  };
  WorldLink link;
};

class BoxCollider : public ComponentBase<BoxCollider, Collider> {
 public:
  Vec3 size{1, 1, 1};  // full extents, in world units (object scale is not applied)
};

class SphereCollider : public ComponentBase<SphereCollider, Collider> {
 public:
  float radius = 0.5f;
};

struct Constraints {
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  static Constraints FreezePosition() { return {true, true, true, false, false, false}; }
  static Constraints FreezeRotation() { return {false, false, false, true, true, true}; }
  static Constraints None() { return {}; }
  bool operator==(const Constraints&) const = default;
};

class RigidBody : public ComponentBase<RigidBody> {
 public:
  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;
  Constraints constraints;
  Vec3 velocity;  // read back after each step for dynamic bodies; written to the body when set

  // The collision volume on the same object, and its trigger switch.
  Collider* collider() const;
  bool isTrigger() const;
  void SetTrigger(bool trigger);
  Vec3 position() const { return gameObject->position(); }
  // Velocity set from outside is handed to the body at the next step.
  void SetVelocity(const Vec3& v) {
    velocity = v;
    velocityDirty = true;
  }
  bool velocityDirty = false;
};

// The simulated world; one per engine.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Add(Collider& collider);
  void Remove(Collider& collider);
  // The object (and so its subtree) was placed anew: its static volumes follow at the next step.
  void NoteMoved(const GameObject& object);
  // One fixed step: object transforms and switches in, simulate, dynamic transforms out, then
  // the contact notifications of the pairs entered in this step.
  void Step(float dt);

  size_t bodyCount() const;
  // No body, and none waiting to be made.
  bool empty() const;
  // Calls `visit` with each dynamic body (the ball), in the order the bodies were made.
  void ForEachDynamicBody(const std::function<void(const RigidBody&)>& visit) const;
  float gravity = -9.81f * 3;  // y axis; the ball is heavy so it hugs the road

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw
