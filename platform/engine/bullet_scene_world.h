#pragma once
// The parts of Bullet's world that the game's physics (physics_world.cpp) is made of, tuned for
// a scene of many static, sleeping volumes and a few moving ones. Apart for the benchmark that
// times Bullet alone on the game's bodies (bench/floor_bench.cpp), which has to use the same ones.
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace tw {

// Bullet's per-step passes (bounds, islands, kinematic velocities) walk every collision object,
// and nearly all of ours are static and asleep: road and obstacles never move, never wake (a
// static body ignores activate()), and never join an island. This world walks only the bodies
// that can move, in the world's own order, and does to them exactly what Bullet would, so a
// step computes the same; the static ones keep the values Bullet would write to them anyway
// (island tag -1, no solver companion, a full hit fraction).
class SceneWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::addRigidBody(body);
    Added(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Added(body);
  }
  void removeRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    std::erase(movable_, body);
    outOfOrder_ = true;  // the world moved its last body into the hole
  }

 protected:
  void saveKinematicState(btScalar timeStep) override {
    for (btCollisionObject* o : MovableInWorldOrder())
      if (o->getActivationState() != ISLAND_SLEEPING && o->isKinematicObject())
        static_cast<btRigidBody*>(o)->saveKinematicState(timeStep);
  }

  void updateAabbs() override {
    for (btCollisionObject* o : MovableInWorldOrder())
      if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
  }

  // Bullet's calculateSimulationIslands over the bodies that can move. Our world has no
  // constraints and no predictive contacts (no continuous collision), which its version also
  // merges.
  void calculateSimulationIslands() override {
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    const std::vector<btCollisionObject*>& movable = MovableInWorldOrder();
    int index = 0;
    for (btCollisionObject* o : movable) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1);
    }
    islands.initUnionFind(index);
    islands.findUnions(getDispatcher(), this);
    index = 0;
    for (btCollisionObject* o : movable) {
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(islands.getUnionFind().find(index));
        islands.getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

 private:
  // Dynamic and kinematic bodies. (A kinematic body has no mass, so Bullet flags it static too
  // and keeps it out of its own list of non-static bodies.)
  static bool CanMove(const btRigidBody& body) {
    return !body.isStaticObject() || body.isKinematicObject();
  }

  void Added(btRigidBody* body) {
    if (!CanMove(*body)) return;
    movable_.push_back(body);
    outOfOrder_ = true;
  }

  // In the order of the world's array: Bullet's passes go in that order, and what the
  // broadphase finds depends on the order bounds are updated in. That order changes only when
  // a body joins or leaves the world, so the list is sorted again only then.
  const std::vector<btCollisionObject*>& MovableInWorldOrder() {
    if (outOfOrder_) {
      std::sort(movable_.begin(), movable_.end(),
                [](const btCollisionObject* a, const btCollisionObject* b) {
                  return a->getWorldArrayIndex() < b->getWorldArrayIndex();
                });
      outOfOrder_ = false;
    }
    return movable_;
  }

  std::vector<btCollisionObject*> movable_;
  bool outOfOrder_ = false;
};

// A sphere-box pair's contacts: from GJK while the pair has a contact response, and from Bullet's
// closed-form sphere-box algorithm, several times cheaper, while either side is a trigger (the
// magnet's volume, or the ball during a boost and its grace period). Both write one persistent
// manifold, so a ball that turns solid keeps its contact history, as it would under GJK alone.
// A trigger pair never reaches the solver: only whether it touches matters, and over the seeded
// autoplay the two algorithms agree on that at every step (bench/contact_compare_bench). Solid
// pairs keep GJK: its normals differ from the exact ones by hundredths of a degree, which moves a
// rolling ball by a few hundred-thousandths over seconds. GJK keeps nothing between steps but the
// manifold.
class SphereBoxContacts : public btCollisionAlgorithm {
 public:
  SphereBoxContacts(const btCollisionAlgorithmConstructionInfo& info,
                    const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                    const btConvexConvexAlgorithm::CreateFunc& gjk)
      : btCollisionAlgorithm(info),
        // In the pair's order, as GJK would make it.
        manifold_(
            info.m_dispatcher1->getNewManifold(a->getCollisionObject(), b->getCollisionObject())),
        gjk_(manifold_, info, a, b, gjk.m_pdSolver, gjk.m_numPerturbationIterations,
             gjk.m_minimumPointsPerturbationThreshold),
        closedForm_(manifold_, info, a, b,
                    /*isSwapped=*/a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {}

  ~SphereBoxContacts() override { m_dispatcher->releaseManifold(manifold_); }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const bool solid = a->getCollisionObject()->hasContactResponse() &&
                       b->getCollisionObject()->hasContactResponse();
    if (solid) {
      gjk_.processCollision(a, b, info, result);
    } else {
      closedForm_.processCollision(a, b, info, result);
    }
    // Neither owns the manifold, so neither refreshes it; each would, owning it.
    result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b,
                                 const btDispatcherInfo& info, btManifoldResult* result) override {
    return gjk_.calculateTimeOfImpact(a, b, info, result);
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    manifolds.push_back(manifold_);
  }

  struct CreateFunc : public btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(btCollisionConfiguration& configuration)
        : gjk(*static_cast<btConvexConvexAlgorithm::CreateFunc*>(
              configuration.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE,
                                                            BOX_SHAPE_PROXYTYPE))) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxContacts));
      return new (memory) SphereBoxContacts(info, a, b, gjk);
    }
    // Makes `dispatcher` use it for sphere-box pairs in either order.
    void Install(btCollisionDispatcher& dispatcher) {
      dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, this);
      dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, this);
    }
    const btConvexConvexAlgorithm::CreateFunc& gjk;
  };

  // Bullet's algorithm pool holds blocks of a size fixed when the configuration is made.
  // Its pools are written through when a world is made: 4096 blocks each by default, about
  // 4.5 MB and 4-7 ms of every start and scene load. A run holds a few dozen pairs at once, so
  // a pool of 512 is not filled; past it Bullet takes blocks from the heap, with the same
  // contacts.
  static btDefaultCollisionConstructionInfo PoolThatHoldsIt() {
    btDefaultCollisionConstructionInfo info;
    info.m_customCollisionAlgorithmMaxElementSize = sizeof(SphereBoxContacts);
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }

 private:
  btPersistentManifold* manifold_;
  btConvexConvexAlgorithm gjk_;
  btSphereBoxCollisionAlgorithm closedForm_;
};

}  // namespace tw
