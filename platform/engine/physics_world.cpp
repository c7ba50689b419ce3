// The physics world on Bullet: one btRigidBody per active collider, synced with its object
// around each fixed step, and the contact notifications of the pairs that entered.
#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/engine/bullet_scene_world.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/physics_diagnostics.h"
#include "platform/engine/recycling_heap.h"
#include "platform/log.h"

namespace tw {

// ---------------------------------------------------------------- components

void Collider::OnActivated() { gameObject->engine().physics().Add(*this); }
void Collider::OnDeactivated() { gameObject->engine().physics().Remove(*this); }
void Collider::OnDestroy() { gameObject->engine().physics().Remove(*this); }

Collider* RigidBody::collider() const {
  return gameObject ? gameObject->GetComponent<Collider>() : nullptr;
}

bool RigidBody::isTrigger() const {
  Collider* volume = collider();
  return volume && volume->isTrigger;
}

void RigidBody::SetTrigger(bool trigger) {
  if (Collider* volume = collider()) {
    volume->isTrigger = trigger;  // handed to the body at the next step
    return;
  }
  log::Error("RigidBody::SetTrigger: object \"" + (gameObject ? gameObject->name : "") +
             "\" has no collider to switch");
}

// ---------------------------------------------------------------- bodies

namespace {

// A pair touches when its manifold has a point at most this far apart. A ball resting on the
// road hovers a hair above or below zero from step to step; a centimetre of slack keeps it
// touching, so it enters the road once instead of at every little bounce.
constexpr float kTouchDistance = 0.01f;

enum class BodyKind { kStatic, kKinematic, kDynamic };

btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct Body {
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;  // null for static volumes
  const BoxCollider* box = nullptr;
  const SphereCollider* sphere = nullptr;
  BodyKind kind = BodyKind::kStatic;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> bullet;
  btCollisionWorld* world = nullptr;  // the world it is in
  bool removed = false;               // out of the world; dropped from the list at the next step
  bool moved = false;                 // a static body whose object was moved since its last sync
  long long serial = 0;               // the order bodies were made in

  // What Bullet was last told, to notice what the game changed since.
  Vec3 placedAt;   // world position of the body
  Vec3 builtSize;  // box size, or the sphere radius in x
  bool trigger = false;
  float gravityY = 0;
  Constraints constraints;

  GameObject& object() const { return *collider->gameObject; }
  long long id() const { return collider->gameObject->id; }
  // Whether the broadphase should look for anything this body meets: the ball meets everything,
  // and a moving trigger (the magnet's volume) meets the static triggers of the diamonds.
  bool SeeksPairs() const {
    return kind == BodyKind::kDynamic || (kind == BodyKind::kKinematic && trigger);
  }
  bool MovingTrigger() const { return kind == BodyKind::kKinematic && trigger; }
};

// What the pair filter needs of a body, kept in its broadphase proxy's filter group, where the
// broadphase has it at hand: set whenever the body is put into the world.
enum PairGroup : int {
  kSeeksPairs = 1,     // Body::SeeksPairs
  kMovingTrigger = 2,  // Body::MovingTrigger
  kHearsTriggers = 4,  // a component of its object has a trigger-entry hook
};

// Whether any component of the object is told of trigger entries. A component added once the
// body is made is not noticed (objects get their components before their bodies).
bool HearsTriggers(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->Hooks() & Component::kTriggerEnterHook) return true;
  return false;
}

int PairGroupOf(const Body& b) {
  return (b.SeeksPairs() ? kSeeksPairs : 0) | (b.MovingTrigger() ? kMovingTrigger : 0) |
         (HearsTriggers(b.object()) ? kHearsTriggers : 0);
}

// Into the world with the pair filter's group (see PairFilter).
void AddToWorld(btDiscreteDynamicsWorld& world, Body& b) {
  world.addRigidBody(b.bullet.get(), PairGroupOf(b), -1);
}

Body& BodyOf(const btCollisionObject* o) { return *static_cast<Body*>(o->getUserPointer()); }

// A body is made anew in the memory of one taken out of the world, instead of a fresh block:
// Bullet sees the same calls as for a new body, and a tile's hundred bodies cost no allocation.
template <class T, class Base, class... Args>
void Renew(std::unique_ptr<Base>& object, Args&&... args) {
  if (!object) {
    object = std::make_unique<T>(std::forward<Args>(args)...);
    return;
  }
  T* at = static_cast<T*>(object.get());  // made as a T by an earlier call for the same kind
  at->~T();
  ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
}

BodyKind KindOf(const RigidBody* rigidBody) {
  if (!rigidBody) return BodyKind::kStatic;
  return rigidBody->isKinematic ? BodyKind::kKinematic : BodyKind::kDynamic;
}

Vec3 SizeOf(const Body& b) { return b.box ? b.box->size : Vec3{b.sphere->radius, 0, 0}; }

Vec3 TargetOf(const Body& b) { return b.object().position() + b.collider->center; }

btVector3 LinearFactor(const Constraints& c) {
  return {c.freezePositionX ? 0.f : 1.f, c.freezePositionY ? 0.f : 1.f,
          c.freezePositionZ ? 0.f : 1.f};
}

btVector3 AngularFactor(const Constraints& c) {
  return {c.freezeRotationX ? 0.f : 1.f, c.freezeRotationY ? 0.f : 1.f,
          c.freezeRotationZ ? 0.f : 1.f};
}

// Static and kinematic scenery never pays for pairs among itself: a pair is kept only when one
// side seeks pairs. This replaces Bullet's default group test, which would also drop the magnet's
// kinematic volume against the static diamonds. A moving trigger's pair with an object that,
// like the trigger's own, has no component told of trigger entries is dropped too: nothing could
// ever come of it (the road and the obstacles under the magnet's volume). A moving trigger is put
// into the world anew when it turns solid, so the filter is asked again then.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const int either = a->m_collisionFilterGroup | b->m_collisionFilterGroup;
    if (!(either & kSeeksPairs)) return false;
    return !(either & kMovingTrigger) || (either & kHearsTriggers);
  }
};

// A touching pair, lower object id first, so that notifications go out in a fixed order. The ids
// are read once, when the pair is made: sorting then compares what is in the pair itself.
struct BodyPair {
  long long firstId, secondId;
  Body* first;
  Body* second;
  auto Key() const { return std::make_tuple(firstId, secondId, first, second); }
  bool operator<(const BodyPair& o) const { return Key() < o.Key(); }
  bool operator==(const BodyPair& o) const { return first == o.first && second == o.second; }
};

BodyPair MakePair(Body* a, Body* b) {
  long long idA = a->id(), idB = b->id();
  if (std::make_tuple(idB, b) < std::make_tuple(idA, a)) {
    std::swap(a, b);
    std::swap(idA, idB);
  }
  return {idA, idB, a, b};
}

bool Touches(const btPersistentManifold& m) {
  for (int i = 0; i < m.getNumContacts(); ++i)
    if (m.getContactPoint(i).getDistance() <= kTouchDistance) return true;
  return false;
}

struct Entry {
  GameObject* first;
  GameObject* second;
  bool trigger;
};

// Calls the enter hook on every enabled component of `receiver`, unless an earlier handler has
// deactivated or destroyed it meanwhile.
void Notify(GameObject& receiver, GameObject& other, bool trigger) {
  const auto& components = receiver.components();
  for (size_t i = 0; i < components.size(); ++i) {  // a handler may add components
    if (!receiver.activeInHierarchy() || receiver.pendingDestroy) return;
    Component& c = *components[i];
    if (!c.enabled) continue;
    if (trigger) {
      c.OnTriggerEnter(other);
    } else {
      c.OnCollisionEnter(other);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- the world

namespace {
// Bullet's allocations go to the recycling heap, so that bodies moving between its broadphase
// sets reuse the tree nodes they free. Set once, before Bullet allocates anything (all of it is
// made in this file, after this). Sanitized builds keep the system heap, so that the address
// sanitizer sees every block.
bool UseRecyclingHeapForBullet() {
  if (!recycling_heap::kUnderAddressSanitizer)
    btAlignedAllocSetCustom(recycling_heap::Allocate, recycling_heap::Free);
  return true;
}
}  // namespace

namespace {
BulletWorldWatcher bulletWorldWatcher = nullptr;  // set only by diagnostic programs

// Bullet's pools of contacts and pair algorithms (about 4 MiB), made once a process and shared
// by every world, so that a scene load neither frees nor makes them again. Freed, blocks that
// large made the C library hand out the next large ones from its heap, where they stayed
// resident once freed: the process grew by the pools' size over its first scene loads. Engines
// run on one thread at a time (Engine::Current), so two worlds never use the pools at once.
// Never freed: a world may outlive the statics at exit.
btDefaultCollisionConfiguration& SharedConfiguration() {
  static auto* configuration =
      new btDefaultCollisionConfiguration(SphereBoxContacts::PoolThatHoldsIt());
  return *configuration;
}
}  // namespace

void WatchBulletWorlds(BulletWorldWatcher watcher) { bulletWorldWatcher = watcher; }

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner) : owner(owner) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Nothing static ever moves by itself, so only active bodies get their bounds refreshed.
    world.setForceUpdateAllAabbs(false);
    sphereBoxContacts.Install(dispatcher);
    if (bulletWorldWatcher) bulletWorldWatcher(world);
  }

  ~Impl() {
    for (auto& b : bodies)
      if (!b->removed) world.removeRigidBody(b->bullet.get());
  }

  void Add(Collider& c);
  void Remove(Collider& c);
  void NoteMoved(const GameObject& o);
  void ScanMoved(const GameObject& o);
  void Step(float dt);
  void DropRemoved();

  void BuildPending();
  void Build(Collider& c);
  std::unique_ptr<Body> SpareBody(bool box);
  void CreateBulletBody(Body& b);
  void Rebuild(Body& b);
  void SyncIn(Body& b);
  void Place(Body& b, const Vec3& target);
  void ApplySwitches(Body& b);
  void WriteBack(Body& b);
  const std::vector<Entry>& TakeEnteredPairs();

  PhysicsWorld& owner;
  // Before the members below: the first world switches Bullet's heap before Bullet allocates.
  [[maybe_unused]] inline static const bool usesRecyclingHeap = UseRecyclingHeapForBullet();
  btDefaultCollisionConfiguration& configuration = SharedConfiguration();
  btCollisionDispatcher dispatcher{&configuration};
  SphereBoxContacts::CreateFunc sphereBoxContacts{configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SceneWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;

  std::vector<Collider*> pending;             // added, body made at the next step
  std::vector<std::unique_ptr<Body>> bodies;  // in the order they were made
  size_t removedBodies = 0;                   // how many of them are out of the world
  // Bodies out of the world, kept for the next ones of their shape (a tile's, as a rule).
  static constexpr size_t kMaxSpareBodies = 512;
  std::vector<std::unique_ptr<Body>> spareBoxes, spareSpheres;
  long long nextSerial = 0;
  // What a step syncs: the bodies that move, and the static ones moved by the game since.
  std::vector<Body*> moving;
  std::vector<Body*> movedStatics;
  std::vector<BodyPair> touching;  // pairs that touched in the last step, sorted
  std::vector<BodyPair> scratchNow, scratchEntered;
  std::vector<Entry> scratchEntries;
};

void PhysicsWorld::Impl::Add(Collider& c) {
  if (c.link.body || c.link.awaitingBody) return;
  c.link.awaitingBody = true;
  pending.push_back(&c);
}

void PhysicsWorld::Impl::Remove(Collider& c) {
  if (c.link.awaitingBody) {
    c.link.awaitingBody = false;
    std::erase(pending, &c);
  }
  auto* body = static_cast<Body*>(c.link.body);
  if (!body) return;
  world.removeRigidBody(body->bullet.get());
  std::erase_if(touching,
                [body](const BodyPair& p) { return p.first == body || p.second == body; });
  // A tile takes a hundred bodies with it: they leave the lists together at the next step.
  body->removed = true;
  ++removedBodies;
  if (body->kind == BodyKind::kStatic) --c.gameObject->staticBodies;
  c.link.body = nullptr;
}

void PhysicsWorld::Impl::DropRemoved() {
  if (removedBodies == 0) return;
  auto removed = [](const Body* b) { return b->removed; };
  std::erase_if(moving, removed);
  std::erase_if(movedStatics, removed);
  for (std::unique_ptr<Body>& b : bodies) {
    if (!b->removed) continue;
    auto& spare = b->box ? spareBoxes : spareSpheres;
    if (spare.size() < kMaxSpareBodies) spare.push_back(std::move(b));
  }
  std::erase_if(bodies, [](const std::unique_ptr<Body>& b) { return !b || b->removed; });
  removedBodies = 0;
}

// A spare body of the shape, or a new one: only its Bullet body and shape are kept.
std::unique_ptr<Body> PhysicsWorld::Impl::SpareBody(bool box) {
  auto& spare = box ? spareBoxes : spareSpheres;
  if (spare.empty()) return std::make_unique<Body>();
  std::unique_ptr<Body> body = std::move(spare.back());
  spare.pop_back();
  Body fresh;
  fresh.shape = std::move(body->shape);
  fresh.bullet = std::move(body->bullet);
  *body = std::move(fresh);
  return body;
}

// Static volumes are synced only when the game moves them (or an object above them), which it
// does through SetPosition or SetParent.
void PhysicsWorld::Impl::NoteMoved(const GameObject& o) {
  if (o.staticBodies > 0) ScanMoved(o);
  for (const GameObject* child : o.children()) NoteMoved(*child);
}

void PhysicsWorld::Impl::ScanMoved(const GameObject& o) {
  for (const auto& c : o.components()) {
    auto* collider = dynamic_cast<const Collider*>(c.get());
    if (!collider || !collider->link.body) continue;
    auto* body = static_cast<Body*>(collider->link.body);
    if (body->kind != BodyKind::kStatic || body->moved) continue;
    body->moved = true;
    movedStatics.push_back(body);
  }
}

// Bodies are made at the step after Add, so that an object placed right after being copied gets
// its body at its final place.
void PhysicsWorld::Impl::BuildPending() {
  std::vector<Collider*> building;
  building.swap(pending);
  for (Collider* c : building) {
    c->link.awaitingBody = false;
    Build(*c);
  }
}

void PhysicsWorld::Impl::Build(Collider& c) {
  const auto* box = dynamic_cast<const BoxCollider*>(&c);
  const auto* sphere = dynamic_cast<const SphereCollider*>(&c);
  if (!box && !sphere) {
    log::Error("physics: object \"" + c.gameObject->name +
               "\" has a collider that is neither a box nor a sphere; it gets no body");
    return;
  }
  std::unique_ptr<Body> body = SpareBody(box != nullptr);
  body->collider = &c;
  body->box = box;
  body->sphere = sphere;
  // A RigidBody added after the body was made is not noticed; objects get theirs together.
  body->rigidBody = c.gameObject->GetComponent<RigidBody>();
  body->world = &world;
  c.link.body = body.get();
  CreateBulletBody(*body);
  body->serial = nextSerial++;
  if (body->kind == BodyKind::kStatic) {
    ++c.gameObject->staticBodies;
  } else {
    moving.push_back(body.get());
  }
  bodies.push_back(std::move(body));
}

// Makes the Bullet body for the collider's current kind, size, place and switches, and puts it
// into the world.
void PhysicsWorld::Impl::CreateBulletBody(Body& b) {
  b.kind = KindOf(b.rigidBody);
  b.builtSize = SizeOf(b);
  if (b.box) {
    Renew<btBoxShape>(b.shape, ToBullet(b.box->size * 0.5f));
  } else {
    Renew<btSphereShape>(b.shape, b.sphere->radius);
  }

  float mass = 0;
  btVector3 inertia(0, 0, 0);
  if (b.kind == BodyKind::kDynamic) {
    mass = b.rigidBody->mass;
    if (mass <= 0) {
      log::Error("physics: RigidBody of \"" + b.object().name + "\" has mass " +
                 std::to_string(mass) + "; it must be above 0, using 1");
      mass = 1;
    }
    b.shape->calculateLocalInertia(mass, inertia);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
  b.placedAt = TargetOf(b);
  info.m_startWorldTransform.setIdentity();
  info.m_startWorldTransform.setOrigin(ToBullet(b.placedAt));
  Renew<btRigidBody>(b.bullet, info);
  btRigidBody& body = *b.bullet;
  body.setUserPointer(&b);
  // Gravity is set per body (useGravity), never taken from the world.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);

  // The trigger switch decides which pairs the filter keeps, so it must be set before adding.
  b.trigger = b.collider->isTrigger;
  int flags = body.getCollisionFlags();
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (b.kind == BodyKind::kKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // Moving bodies never sleep: a resting ball must still meet what comes. Static ones are put
  // to sleep by addRigidBody.
  if (b.kind != BodyKind::kStatic) body.setActivationState(DISABLE_DEACTIVATION);
  if (b.kind == BodyKind::kDynamic) body.setLinearVelocity(ToBullet(b.rigidBody->velocity));

  b.gravityY = 0;
  b.constraints = Constraints::None();
  AddToWorld(world, b);
}

// A kind or size change makes a new body; the pairs it touched stay known, so nothing re-enters.
void PhysicsWorld::Impl::Rebuild(Body& b) {
  world.removeRigidBody(b.bullet.get());
  CreateBulletBody(b);
}

void PhysicsWorld::Impl::SyncIn(Body& b) {
  if (KindOf(b.rigidBody) != b.kind || SizeOf(b) != b.builtSize) Rebuild(b);
  Vec3 target = TargetOf(b);
  switch (b.kind) {
    case BodyKind::kStatic:
      // Static volumes do not move, but a tile placed right after it was copied has to be
      // followed once.
      if (target != b.placedAt) {
        Place(b, target);
        world.updateSingleAabb(b.bullet.get());
      }
      break;
    case BodyKind::kKinematic:
      if (target != b.placedAt) Place(b, target);  // Bullet derives its velocity from the move
      break;
    case BodyKind::kDynamic:
      if (target != b.placedAt) Place(b, target);  // placed by the game; keeps its velocity
      break;
  }
  ApplySwitches(b);
}

void PhysicsWorld::Impl::Place(Body& b, const Vec3& target) {
  btTransform t = b.bullet->getWorldTransform();
  t.setOrigin(ToBullet(target));
  b.bullet->setWorldTransform(t);
  // Keeps Bullet from treating the jump as motion within the step.
  if (b.kind != BodyKind::kKinematic) b.bullet->setInterpolationWorldTransform(t);
  b.placedAt = target;
}

void PhysicsWorld::Impl::ApplySwitches(Body& b) {
  btRigidBody& body = *b.bullet;
  if (b.collider->isTrigger != b.trigger) {
    b.trigger = b.collider->isTrigger;
    body.setCollisionFlags(body.getCollisionFlags() ^ btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A kinematic body's trigger switch changes which pairs the filter keeps: adding it again
    // makes the broadphase ask anew.
    if (b.kind == BodyKind::kKinematic) {
      world.removeRigidBody(&body);
      AddToWorld(world, b);
    }
  }
  if (b.kind != BodyKind::kDynamic) return;

  RigidBody& rb = *b.rigidBody;
  float gravityY = rb.useGravity ? owner.gravity : 0.0f;
  if (gravityY != b.gravityY) {
    b.gravityY = gravityY;
    body.setGravity(btVector3(0, gravityY, 0));
  }
  if (rb.constraints != b.constraints) {
    b.constraints = rb.constraints;
    body.setLinearFactor(LinearFactor(rb.constraints));
    body.setAngularFactor(AngularFactor(rb.constraints));
  }
  if (rb.velocityDirty) {
    rb.velocityDirty = false;
    body.setLinearVelocity(ToBullet(rb.velocity));
  }
  // The linear factor keeps forces off a frozen axis, but not a velocity it already had.
  body.setLinearVelocity(body.getLinearVelocity() * LinearFactor(rb.constraints));
}

// Position and velocity go back to the object; rotation does not (drawing spins the ball itself).
void PhysicsWorld::Impl::WriteBack(Body& b) {
  Vec3 origin = FromBullet(b.bullet->getWorldTransform().getOrigin());
  b.object().SetPosition(origin - b.collider->center);
  b.rigidBody->velocity = FromBullet(b.bullet->getLinearVelocity());
  // Read back through the object, so rounding in the parent offset is not taken for a move.
  b.placedAt = TargetOf(b);
}

// The pairs that touch now and did not in the previous step. The objects, not the bodies, are
// returned: a handler may deactivate an object and so free its body.
// The lists are kept from step to step, so a step allocates nothing once they have grown.
const std::vector<Entry>& PhysicsWorld::Impl::TakeEnteredPairs() {
  std::vector<BodyPair>& now = scratchNow;
  now.clear();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
    if (Touches(m)) now.push_back(MakePair(&BodyOf(m.getBody0()), &BodyOf(m.getBody1())));
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  std::vector<BodyPair>& entered = scratchEntered;
  entered.clear();
  std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                      std::back_inserter(entered));
  touching.swap(now);

  std::vector<Entry>& entries = scratchEntries;
  entries.clear();
  for (const BodyPair& p : entered)
    entries.push_back(
        {&p.first->object(), &p.second->object(), p.first->trigger || p.second->trigger});
  return entries;
}

void PhysicsWorld::Impl::Step(float dt) {
  DropRemoved();
  BuildPending();
  // In the order the bodies were made, as a sync of every body would meet them.
  std::sort(movedStatics.begin(), movedStatics.end(),
            [](const Body* a, const Body* b) { return a->serial < b->serial; });
  for (Body* b : movedStatics) {
    b->moved = false;
    SyncIn(*b);
  }
  movedStatics.clear();
  for (Body* b : moving) SyncIn(*b);
  world.stepSimulation(dt, 0);  // the engine owns the fixed-step accumulator
  for (Body* b : moving)
    if (b->kind == BodyKind::kDynamic) WriteBack(*b);
  for (const Entry& e : TakeEnteredPairs()) {
    Notify(*e.first, *e.second, e.trigger);
    Notify(*e.second, *e.first, e.trigger);
  }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& collider) { impl_->Add(collider); }
void PhysicsWorld::Remove(Collider& collider) { impl_->Remove(collider); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::NoteMoved(const GameObject& object) { impl_->NoteMoved(object); }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size() - impl_->removedBodies; }
bool PhysicsWorld::empty() const { return bodyCount() == 0 && impl_->pending.empty(); }

void PhysicsWorld::ForEachDynamicBody(const std::function<void(const RigidBody&)>& visit) const {
  for (const Body* b : impl_->moving)
    if (!b->removed && b->kind == BodyKind::kDynamic) visit(*b->rigidBody);
}

// For tests and diagnostics: the pairs the broadphase keeps in the world that holds this
// collider's body (0 when it has none). Reached through a body because the world's insides are
// private to this file.
size_t BroadphasePairCount(const Collider& member) {
  auto* body = static_cast<const Body*>(member.link.body);
  if (!body) return 0;
  return body->world->getPairCache()->getNumOverlappingPairs();
}

}  // namespace tw
