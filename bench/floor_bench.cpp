// The floor under a frame of the "Game" scene: what the frame could not cost less than, made of
//   - Bullet alone on a copy of the game world's bodies, following the same path: every body the
//     game adds and removes, with its shape, place and switches, and every moving body placed
//     where the game placed it before each step, in a world of the same parts as the game's
//     (platform/engine/bullet_scene_world.h) that keeps the same pairs (one side dynamic or a
//     moving trigger), with none of the game's bookkeeping around it;
//   - an empty engine frame (a scene with no objects);
//   - a commit of one key to the SQLite store for every frame of the game that committed.
// The game's frame is timed beside it (bench/endless_run.h, the store on disk), in blocks that
// take turns with the floor's parts, so that a machine whose speed drifts moves both alike. Times
// are the thread's processor time, so that a shared machine taking the processor away from this
// program for a while adds to neither.
//
// Counters, in microseconds a frame: game_mean_us; bullet_us, empty_frame_us and commit_us (a
// commit's cost times the share of frames that commit); floor_us, their sum; and
// game_over_floor.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/session.h"
#include "bench/bench_support.h"
#include "bench/endless_run.h"
#include "common/pref_keys.h"
#include "platform/engine/bullet_scene_world.h"
#include "platform/engine/physics_diagnostics.h"

namespace tw {
namespace {

// The processor time this thread has used, in microseconds.
double ThreadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

constexpr int kWarmUpFrames = 500;  // past the start road, the first tiles behind
constexpr int kFrames = 40000;
constexpr int kBlockFrames = 2000;

double MicrosSince(double begin) { return ThreadMicros() - begin; }

// ---------------------------------------------------------------- the path, recorded

// A body as Bullet holds it, enough to make it again.
struct BodyRecord {
  bool box = true;
  btVector3 size{0, 0, 0};  // a box's half extents, or the sphere's radius in x
  float mass = 0;
  int collisionFlags = 0;
  int flags = 0;
  int activationState = 0;
  btVector3 gravity{0, 0, 0};
  btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
  btTransform transform = btTransform::getIdentity();
};

// Where a moving body is just before a step.
struct Placement {
  size_t body;  // index into Path::bodies
  btTransform transform, interpolation;
  btVector3 linearVelocity, angularVelocity;
  int collisionFlags;
};

struct Step {
  std::vector<size_t> removed, added;  // indexes into Path::bodies, in the world's order
  std::vector<Placement> placements;
};

struct Path {
  std::vector<BodyRecord> bodies;  // every body that was ever in the world
  std::vector<Step> steps;
  std::vector<size_t> stepsBeforeFrame;  // steps[stepsBeforeFrame[f]] is frame f's first
};

// Watches the game's Bullet world just before each step: what joined and left it since the
// last one, and where the moving bodies are.
class PathRecorder {
 public:
  static PathRecorder* current;

  explicit PathRecorder(Path& path) : path_(path) {}

  static void Watch(btDiscreteDynamicsWorld& world) {
    world.setInternalTickCallback(&PathRecorder::BeforeStep, nullptr, /*isPreTick=*/true);
  }

 private:
  struct Known {
    const btCollisionObject* object;
    BodyRecord record;
    size_t index;
  };

  static void BeforeStep(btDynamicsWorld* world, btScalar) { current->Record(*world); }

  static BodyRecord Read(const btRigidBody& body) {
    BodyRecord r;
    const btCollisionShape& shape = *body.getCollisionShape();
    r.box = shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
    r.size = r.box ? static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()
                   : btVector3(static_cast<const btSphereShape&>(shape).getRadius(), 0, 0);
    r.mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    r.collisionFlags = body.getCollisionFlags();
    r.flags = body.getFlags();
    r.activationState = body.getActivationState();
    r.gravity = body.getGravity();
    r.linearFactor = body.getLinearFactor();
    r.angularFactor = body.getAngularFactor();
    r.transform = body.getWorldTransform();
    return r;
  }

  // The game makes a new body in the memory of a removed one: a body at the same address is the
  // same one while its shape and kind stay and, for a static one, its place.
  static bool SameBody(const BodyRecord& was, const BodyRecord& is) {
    const bool moves = !(is.collisionFlags & btCollisionObject::CF_STATIC_OBJECT) ||
                       (is.collisionFlags & btCollisionObject::CF_KINEMATIC_OBJECT);
    return was.box == is.box && was.size == is.size && was.mass == is.mass &&
           (was.collisionFlags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE) ==
               (is.collisionFlags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
           (moves || was.transform.getOrigin() == is.transform.getOrigin());
  }

  void Record(btDynamicsWorld& world) {
    Step step;
    std::vector<Known> now;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      const auto& body = *static_cast<const btRigidBody*>(objects[i]);
      BodyRecord record = Read(body);
      auto was = known_.find(&body);
      size_t index;
      if (was != known_.end() && SameBody(was->second.record, record)) {
        index = was->second.index;
      } else {
        index = path_.bodies.size();
        path_.bodies.push_back(record);
        step.added.push_back(index);
      }
      now.push_back({&body, record, index});
      if (!body.isStaticObject() || body.isKinematicObject())
        step.placements.push_back({index, body.getWorldTransform(),
                                   body.getInterpolationWorldTransform(), body.getLinearVelocity(),
                                   body.getAngularVelocity(), body.getCollisionFlags()});
    }
    std::unordered_map<const btCollisionObject*, Known> next;
    for (const Known& k : now) next.emplace(k.object, k);
    for (const auto& [object, was] : known_) {
      auto is = next.find(object);
      if (is == next.end() || is->second.index != was.index) step.removed.push_back(was.index);
    }
    known_ = std::move(next);
    path_.steps.push_back(std::move(step));
  }

  Path& path_;
  std::unordered_map<const btCollisionObject*, Known> known_;
};

PathRecorder* PathRecorder::current = nullptr;

Path RecordPath(int frames) {
  Path path;
  PathRecorder recorder(path);
  PathRecorder::current = &recorder;
  WatchBulletWorlds(&PathRecorder::Watch);
  {
    bench::EndlessRun run;
    WatchBulletWorlds(nullptr);
    for (int f = 0; f < frames; ++f) {
      path.stepsBeforeFrame.push_back(path.steps.size());
      run.Frame();
    }
    path.stepsBeforeFrame.push_back(path.steps.size());
  }
  PathRecorder::current = nullptr;
  return path;
}

// ---------------------------------------------------------------- Bullet alone on the path

// The game's pair rule: one side dynamic, or a moving trigger.
class SamePairs : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return SeeksPairs(a) || SeeksPairs(b);
  }

 private:
  static bool SeeksPairs(const btBroadphaseProxy* proxy) {
    const int flags =
        static_cast<const btCollisionObject*>(proxy->m_clientObject)->getCollisionFlags();
    if (flags & btCollisionObject::CF_KINEMATIC_OBJECT)
      return flags & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return !(flags & btCollisionObject::CF_STATIC_OBJECT);
  }
};

class BulletOnThePath {
 public:
  explicit BulletOnThePath(const Path& path) : path_(path) {
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    world_.setForceUpdateAllAabbs(false);
    sphereBoxContacts_.Install(dispatcher_);
    for (const BodyRecord& r : path.bodies) Make(r);  // made up front: the game reuses its bodies
  }

  ~BulletOnThePath() {
    for (int i = world_.getNumCollisionObjects(); i-- > 0;)
      world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
  }

  // Frames [from, to) of the path.
  void Play(size_t from, size_t to) {
    for (size_t s = path_.stepsBeforeFrame[from]; s < path_.stepsBeforeFrame[to]; ++s) {
      const Step& step = path_.steps[s];
      for (size_t i : step.removed) world_.removeRigidBody(bodies_[i].get());
      for (size_t i : step.added) world_.addRigidBody(bodies_[i].get());
      for (const Placement& p : step.placements) Place(p);
      world_.stepSimulation(Engine::kFixedStep, 0);
    }
  }

 private:
  void Make(const BodyRecord& r) {
    if (r.box) {
      shapes_.push_back(std::make_unique<btBoxShape>(r.size));
    } else {
      shapes_.push_back(std::make_unique<btSphereShape>(r.size.x()));
    }
    btVector3 inertia(0, 0, 0);
    if (r.mass > 0) shapes_.back()->calculateLocalInertia(r.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(r.mass, nullptr, shapes_.back().get(), inertia);
    info.m_startWorldTransform = r.transform;
    auto body = std::make_unique<btRigidBody>(info);
    body->setFlags(r.flags);
    body->setCollisionFlags(r.collisionFlags);
    if (r.activationState == DISABLE_DEACTIVATION) body->setActivationState(DISABLE_DEACTIVATION);
    body->setGravity(r.gravity);
    body->setLinearFactor(r.linearFactor);
    body->setAngularFactor(r.angularFactor);
    bodies_.push_back(std::move(body));
  }

  void Place(const Placement& p) {
    btRigidBody& body = *bodies_[p.body];
    if (body.getCollisionFlags() != p.collisionFlags) {
      body.setCollisionFlags(p.collisionFlags);
      // A moving trigger switched: adding it again makes the broadphase ask anew, as the game does.
      if (body.isKinematicObject()) {
        world_.removeRigidBody(&body);
        world_.addRigidBody(&body);
      }
    }
    body.setWorldTransform(p.transform);
    body.setInterpolationWorldTransform(p.interpolation);
    body.setLinearVelocity(p.linearVelocity);
    body.setAngularVelocity(p.angularVelocity);
  }

  const Path& path_;
  btDefaultCollisionConfiguration configuration_{SphereBoxContacts::PoolThatHoldsIt()};
  btCollisionDispatcher dispatcher_{&configuration_};
  SphereBoxContacts::CreateFunc sphereBoxContacts_{configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  SceneWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  SamePairs filter_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// ---------------------------------------------------------------- the other two parts

// An engine with a scene of no objects.
struct EmptyEngine {
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  EmptyEngine() {
    engine.RegisterScene("Empty", [](Engine&) {});
    engine.LoadSceneNow("Empty");
  }
};

// The game's store in a folder of its own, changing one key a commit.
struct OneKeyCommits {
  bench::TempFolder folder;
  SqlitePrefStore store{folder.path / "prefs.db", app::StoreCatalogue()};
  int value = 0;
  void Commit() {
    store.SetInt(keys::kGems, ++value);
    store.Flush();
  }
};

void BM_GameFrameOverFloor(benchmark::State& state) {
  // The empty engine first and the timed run last: the game's components talk to the engine
  // made last (Engine::Current).
  EmptyEngine empty;
  const Path path = RecordPath(kWarmUpFrames + kFrames);
  BulletOnThePath bullet(path);
  bullet.Play(0, kWarmUpFrames);
  OneKeyCommits commits;
  bench::EndlessRun run;
  for (int i = 0; i < kWarmUpFrames; ++i) run.Frame();

  double game = 0, physics = 0, engineFrames = 0, committing = 0;
  long long gameCommits = 0;
  for (auto _ : state) {
    for (int from = kWarmUpFrames; from < kWarmUpFrames + kFrames; from += kBlockFrames) {
      const int to = from + kBlockFrames;
      const long long committedBefore = run.store().commits();
      auto begin = ThreadMicros();
      for (int f = from; f < to; ++f) run.Frame();
      game += MicrosSince(begin);
      const long long committed = run.store().commits() - committedBefore;
      gameCommits += committed;

      begin = ThreadMicros();
      bullet.Play(static_cast<size_t>(from), static_cast<size_t>(to));
      physics += MicrosSince(begin);

      begin = ThreadMicros();
      for (int f = from; f < to; ++f) empty.engine.Frame(Engine::kFixedStep);
      engineFrames += MicrosSince(begin);

      begin = ThreadMicros();
      for (long long k = 0; k < committed; ++k) commits.Commit();
      committing += MicrosSince(begin);
    }
  }
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  const double floor = (physics + engineFrames + committing) / frames;
  state.counters["game_mean_us"] = game / frames;
  state.counters["bullet_us"] = physics / frames;
  state.counters["empty_frame_us"] = engineFrames / frames;
  state.counters["commit_us"] = committing / frames;
  state.counters["commit_share"] = static_cast<double>(gameCommits) / frames;
  state.counters["floor_us"] = floor;
  state.counters["game_over_floor"] = game / frames / floor;
  state.counters["bodies_on_path"] = static_cast<double>(path.bodies.size());
}
BENCHMARK(BM_GameFrameOverFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace tw
