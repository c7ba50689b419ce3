// How far Bullet's two ways of finding a ball's contacts with a box disagree over a seeded
// autoplay: GJK, its general algorithm, and its closed-form sphere-box algorithm. This program
// plays the autoplay as `tarnwick autoplay` does, with one algorithm for every sphere-box pair in
// the world (GJK unless told otherwise; the game itself uses the closed form while a pair has a
// trigger side, GJK while it is solid), and after every step runs the other one on every sphere-box
// pair the world processed, at the same transforms and with a persistent manifold of its own. It
// compares what each manifold holds: whether it has points, whether it touches (a point within the
// world's touch distance, 0.01), and its deepest point's distance, normal and position.
//
//   contact_compare_bench [--sphere-box] [--runs N] [--seed S] [--list]
//
// --sphere-box plays with the closed form in the world (GJK then runs alongside), so that its
// run lines can be compared with the game's. --list prints every step where the two differ by
// more than 1e-4 in distance or 0.5 degrees in normal. The run lines come first, as the game
// prints them; the comparison follows. This program has its own main: it is one long run.
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "platform/engine/physics_diagnostics.h"

namespace tw {
namespace {

constexpr float kTouchDistance = 0.01f;  // as the world counts a pair touching

bool gSphereBoxInWorld = false;
bool gList = false;

// What one manifold holds, seen from the box: its deepest point.
struct Contact {
  bool any = false;
  bool touches = false;
  float distance = 0;
  btVector3 normal{0, 0, 0};  // from the box towards the sphere
  btVector3 point{0, 0, 0};   // on the box
};

Contact Read(const btPersistentManifold& m, const btCollisionObject* sphere) {
  Contact c;
  for (int i = 0; i < m.getNumContacts(); ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    if (p.getDistance() <= kTouchDistance) c.touches = true;
    if (c.any && p.getDistance() >= c.distance) continue;
    c.any = true;
    c.distance = p.getDistance();
    const bool sphereFirst = m.getBody0() == sphere;
    c.normal = sphereFirst ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
    c.point = sphereFirst ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
  }
  return c;
}

struct Figures {
  long long pairSteps = 0, presentInOne = 0, touchingInOne = 0;
  double distance = 0, angleDegrees = 0, point = 0;  // the largest differences
  void Print(const char* what) const {
    std::printf(
        "%s: %lld pair-steps; points in one only %lld; touching in one only %lld; largest "
        "difference: distance %.3g, normal %.3g degrees, point %.3g\n",
        what, pairSteps, presentInOne, touchingInOne, distance, angleDegrees, point);
  }
};
// Pairs the solver pushes apart; pairs with a moving trigger volume (the magnet's), which never
// becomes solid without being added to the world anew; and other pairs with a trigger side (the
// ball during a boost and its grace period).
Figures gSolid, gKinematicTrigger, gOtherTrigger;
long long gStep = 0;

// Makes `dispatcher` use one algorithm for every sphere-box pair, in either order.
void UseForSphereBox(btCollisionDispatcher& dispatcher, bool closedForm) {
  static btDefaultCollisionConfiguration gjk;
  static btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
  boxSphere.m_swapped = true;
  const int sphere = SPHERE_SHAPE_PROXYTYPE, box = BOX_SHAPE_PROXYTYPE;
  dispatcher.registerCollisionCreateFunc(
      sphere, box, closedForm ? &sphereBox : gjk.getCollisionAlgorithmCreateFunc(sphere, box));
  dispatcher.registerCollisionCreateFunc(
      box, sphere, closedForm ? &boxSphere : gjk.getCollisionAlgorithmCreateFunc(box, sphere));
}

// The other algorithm, run beside one world.
class Shadow {
 public:
  explicit Shadow(btDiscreteDynamicsWorld& world) : world_(world), dispatcher_(&configuration_) {
    UseForSphereBox(dispatcher_, !gSphereBoxInWorld);
  }

  // The narrowphase works on the transforms from before the step moves the bodies.
  void BeforeStep() {
    before_.clear();
    btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (!objects[i]->isStaticObject() || objects[i]->isKinematicObject())
        before_.emplace_back(objects[i], objects[i]->getWorldTransform());
  }

  void AfterStep(const btDispatcherInfo& info) {
    ++gStep;
    std::vector<btTransform> after;
    for (auto& [object, transform] : before_) {
      after.push_back(object->getWorldTransform());
      object->setWorldTransform(transform);
    }
    Compare(info);
    for (size_t i = 0; i < before_.size(); ++i) before_[i].first->setWorldTransform(after[i]);
  }

 private:
  using Key = std::pair<int, int>;  // the proxies' unique ids: never reused

  void Compare(const btDispatcherInfo& info) {
    std::map<Key, btCollisionAlgorithm*> seen;
    btBroadphasePairArray& pairs = world_.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      btBroadphasePair& pair = pairs[i];
      if (!pair.m_algorithm) continue;  // not processed in this step
      auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
      const btCollisionObject* sphere = SphereOfSphereBox(*a, *b);
      if (!sphere) continue;
      btManifoldArray worldManifolds;
      pair.m_algorithm->getAllContactManifolds(worldManifolds);
      Contact inWorld = worldManifolds.size() ? Read(*worldManifolds[0], sphere) : Contact{};

      btCollisionObjectWrapper wrapA(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1,
                                     -1);
      btCollisionObjectWrapper wrapB(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1,
                                     -1);
      Key key{pair.m_pProxy0->m_uniqueId, pair.m_pProxy1->m_uniqueId};
      auto found = algorithms_.find(key);
      btCollisionAlgorithm* other = nullptr;
      if (found != algorithms_.end()) {
        other = found->second;
        algorithms_.erase(found);
      } else {
        other = dispatcher_.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
      }
      seen[key] = other;
      btManifoldResult result(&wrapA, &wrapB);
      other->processCollision(&wrapA, &wrapB, info, &result);
      btManifoldArray otherManifolds;
      other->getAllContactManifolds(otherManifolds);
      Contact beside = otherManifolds.size() ? Read(*otherManifolds[0], sphere) : Contact{};

      Account(KindOf(*a, *b), inWorld, beside, *a, *b);
    }
    for (auto& [key, gone] : algorithms_) Free(gone);  // pairs that left the world
    algorithms_.swap(seen);
  }

  static const btCollisionObject* SphereOfSphereBox(const btCollisionObject& a,
                                                    const btCollisionObject& b) {
    const int ta = a.getCollisionShape()->getShapeType();
    const int tb = b.getCollisionShape()->getShapeType();
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE) return &a;
    if (tb == SPHERE_SHAPE_PROXYTYPE && ta == BOX_SHAPE_PROXYTYPE) return &b;
    return nullptr;
  }

  static bool IsKinematicTrigger(const btCollisionObject& o) {
    return o.isKinematicObject() && !o.hasContactResponse();
  }
  static Figures& KindOf(const btCollisionObject& a, const btCollisionObject& b) {
    if (a.hasContactResponse() && b.hasContactResponse()) return gSolid;
    if (IsKinematicTrigger(a) || IsKinematicTrigger(b)) return gKinematicTrigger;
    return gOtherTrigger;
  }

  static void Account(Figures& f, const Contact& x, const Contact& y, const btCollisionObject& a,
                      const btCollisionObject& b) {
    ++f.pairSteps;
    if (x.any != y.any) ++f.presentInOne;
    if (x.touches != y.touches) ++f.touchingInOne;
    if (!x.any || !y.any) return;
    const double distance = std::abs(x.distance - y.distance);
    const double cosine = x.normal.dot(y.normal) / (x.normal.length() * y.normal.length());
    const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI;
    const double point = (x.point - y.point).length();
    f.distance = std::max(f.distance, distance);
    f.angleDegrees = std::max(f.angleDegrees, angle);
    f.point = std::max(f.point, point);
    if (gList && (distance > 1e-4 || angle > 0.5))
      std::printf(
          "step %lld %s: world d %.5f n (%.3f %.3f %.3f), other d %.5f n (%.3f %.3f %.3f)\n", gStep,
          a.hasContactResponse() && b.hasContactResponse() ? "solid" : "trigger", x.distance,
          x.normal.x(), x.normal.y(), x.normal.z(), y.distance, y.normal.x(), y.normal.y(),
          y.normal.z());
  }

  void Free(btCollisionAlgorithm* algorithm) {
    algorithm->~btCollisionAlgorithm();
    dispatcher_.freeCollisionAlgorithm(algorithm);
  }

  btDiscreteDynamicsWorld& world_;
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  std::vector<std::pair<btCollisionObject*, btTransform>> before_;
  std::map<Key, btCollisionAlgorithm*> algorithms_;
};

// Bullet keeps one user pointer for both callbacks; the shadows live to the program's end.
std::vector<std::unique_ptr<Shadow>> gShadows;

void BeforeStep(btDynamicsWorld* world, btScalar) {
  static_cast<Shadow*>(world->getWorldUserInfo())->BeforeStep();
}
void AfterStep(btDynamicsWorld* world, btScalar) {
  static_cast<Shadow*>(world->getWorldUserInfo())->AfterStep(world->getDispatchInfo());
}

void Watch(btDiscreteDynamicsWorld& world) {
  UseForSphereBox(*static_cast<btCollisionDispatcher*>(world.getDispatcher()), gSphereBoxInWorld);
  gShadows.push_back(std::make_unique<Shadow>(world));
  world.setInternalTickCallback(BeforeStep, gShadows.back().get(), /*isPreTick=*/true);
  world.setInternalTickCallback(AfterStep, gShadows.back().get(), /*isPreTick=*/false);
}

int Main(int argc, char** argv) {
  app::Options options;
  options.seed = 7;
  app::AutoplayOptions autoplay;
  autoplay.runs = 20;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--sphere-box")) {
      gSphereBoxInWorld = true;
    } else if (!std::strcmp(argv[i], "--list")) {
      gList = true;
    } else if (!std::strcmp(argv[i], "--runs") && hasValue) {
      autoplay.runs = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--seed") && hasValue) {
      options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--sphere-box] [--runs N] [--seed S] [--list]\n", argv[0]);
      return 2;
    }
  }
  WatchBulletWorlds(Watch);
  const int status = app::RunAutoplay(options, autoplay);
  std::printf("contacts in the world by %s, beside it by %s, over %lld steps\n",
              gSphereBoxInWorld ? "sphere-box" : "GJK", gSphereBoxInWorld ? "GJK" : "sphere-box",
              gStep);
  gSolid.Print("solid pairs");
  gKinematicTrigger.Print("moving trigger volume pairs");
  gOtherTrigger.Print("other trigger pairs");
  return status;
}

}  // namespace
}  // namespace tw

int main(int argc, char** argv) { return tw::Main(argc, argv); }
