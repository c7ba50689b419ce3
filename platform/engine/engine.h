#pragma once
// The runtime: owns the objects of the current scene and those kept across loads, runs the
// frame in a fixed order, schedules routines and loads scenes by name.
//
// Order within a frame (Engine::Frame):
//   1. start phase of objects created since the last frame
//   2. fixed steps (accumulator, 0.01 s, at most 0.1 s of catch-up per frame), each followed by
//      the physics step and its contact notifications
//   3. per-frame hooks
//   4. routines waiting on time, frames or conditions
//   5. drawing (the front end's hook)
//   6. routines waiting for the end of the frame
//   7. deferred destruction, a requested scene load, then the store flush
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"

namespace tw {

class PhysicsWorld;
class PrefStore;
struct Services;

using SceneBuilder = std::function<void(Engine&)>;
class Widget;

// What the player did to a control, as the front end or a driver hands it to the game.
struct PlayerInput {
  enum class Kind { Slider, Button, Toggle, Back };
  Kind kind = Kind::Button;
  Widget* widget = nullptr;  // none for the back key
  float value = 0;           // a slider's requested value (before clamping)
  bool on = false;           // a toggle's new state
};

// Watches the engine from outside the game (a run's recorder). Every hook runs on the main
// thread, before what it names happens.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  // A scene load begins: the objects of scene `name` are all still there.
  virtual void SceneLeaving(const std::string& name) {}
  // The scene's old objects are gone and its builder is about to run.
  virtual void SceneBuilding(const std::string& name) {}
  // Engine::Frame(dt) begins; nothing of the frame has run yet.
  virtual void FrameStarting(float dt) {}
  // Engine::Frame has run all of the frame, the store's flush included.
  virtual void FrameEnded() {}
  virtual void PlayerInputGiven(const PlayerInput& input) {}
};

// Where the game's time and random draws stand: what a run depends on from before it started.
struct EngineClock {
  double time = 0;
  long long frameCount = 0;
  float accumulator = 0;
  bool operator==(const EngineClock&) const = default;
};

class Engine {
 public:
  static constexpr float kFixedStep = 0.01f;
  static constexpr float kMaxCatchUp = 0.1f;

  Engine(PrefStore& prefs, Services& services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game components talk to (there is one per process; tests make their own).
  static Engine& Current();
  static bool HasCurrent();

  // ---- scenes ----
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  // Requests a load; it takes effect after the current frame.
  void LoadScene(const std::string& name);
  // Loads at once, outside a frame (start-up, scripts, tests). Runs early creation.
  void LoadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // A load was requested and takes effect at the end of this frame: the scene is being left.
  bool sceneLoadRequested() const { return !pendingScene_.empty(); }
  long long sceneLoads() const { return sceneLoads_; }

  // ---- the frame ----
  void Frame(float dt);
  float deltaTime() const { return inFixedStep_ ? kFixedStep : frameDt_; }
  double time() const { return time_; }
  long long frameCount() const { return frameCount_; }
  void SetDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }
  bool inFrame() const { return inFrame_; }
  EngineClock clock() const { return {time_, frameCount_, accumulator_}; }
  void SetClock(const EngineClock& clock);
  // Vertical sync and target frame rate, as the game asks for them; the front end reads these.
  bool vSync = true;
  int targetFrameRate = -1;
  // What the device's back key (Escape on the desktop) does in this scene; set by the scene.
  std::function<void()> backAction;
  // The player pressed the back key: runs the scene's back action, if it has one.
  void PressBack();

  // ---- watching from outside the game ----
  void SetObserver(EngineObserver* observer) { observer_ = observer; }
  // Front ends and drivers report each input here as they hand it to a control.
  void NotePlayerInput(const PlayerInput& input) {
    if (observer_) observer_->PlayerInputGiven(input);
  }

  // ---- objects ----
  GameObject& CreateObject(const std::string& name, GameObject* parent = nullptr);
  // A template lives outside the scene: never updated, drawn, simulated or found by lookups.
  GameObject& CreateTemplate(const std::string& name, GameObject* parent = nullptr);
  // Copies an object with its children and components. The reflected object references inside
  // the copy are repointed at the copy (see reflect.h); other pointers are copied as they are.
  // A copy of a template put away by Recycle is reset to the template and used again: it is then
  // what a new copy would be, new ids included, and wakes and starts as one.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Destroys at the end of the frame, with its children.
  void Destroy(GameObject& object);
  // Destroys a copy that Instantiate made of a template, as Destroy does (its components'
  // OnDestroy runs, handles to its objects read none, lookups no longer find them), and puts
  // its objects away for the next copy of that template. A copy that has since gained or lost
  // objects or components, or whose template has, is destroyed for good.
  void Recycle(GameObject& copy);
  size_t putAwayCopies() const { return putAwayCopies_.size(); }
  void KeepAcrossLoads(GameObject& object);
  // A component whose Hooks() answer changed, so that the walks follow: one that leaves out its
  // per-frame hook while it has nothing to do (a diamond at rest) calls this as it starts
  // needing it, and the walk then visits it at its place.
  void HooksChanged(Component& c);

  // The one active object whose components include a T (enabled or not).
  template <class T>
  T* FindObjectOfType() const {
    for (Component* c : ComponentsOfType(typeid(T)))
      if (!c->destroyed && c->gameObject->activeInHierarchy()) return static_cast<T*>(c);
    return nullptr;
  }
  // Every component of exactly the class T (not of a class derived from it) on the scene's
  // objects, active or not: what a question about all of them walks instead of every object.
  template <class T>
  const std::vector<Component*>& ComponentsOf() const {
    return ComponentsOfType(typeid(T));
  }
  // Like FindObjectOfType, inactive objects included (scripts use this).
  Component* FindComponentByType(std::type_index type, bool includeInactive) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  GameObject* Find(const std::string& name) const;     // active objects only
  GameObject* FindAny(const std::string& name) const;  // active or not
  // Every live, non-template object (drawing, physics, scripts).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }

  // ---- randomness: one generator; only tests and scripts seed it ----
  void Seed(unsigned seed);
  int RandomInt(int minInclusive, int maxExclusive);
  float RandomFloat(float minInclusive, float maxInclusive);
  // The generator's state as its seed and the numbers drawn since: the same in every C++
  // library, where the generator's own text form is not.
  unsigned randomSeed() const { return rng_.seed; }
  unsigned long long randomDraws() const { return rng_.draws; }
  void RestoreRandom(unsigned seed, unsigned long long draws);

  // ---- services ----
  PrefStore& prefs() { return prefs_; }
  Services& services() { return services_; }
  PhysicsWorld& physics() { return *physics_; }

  // ---- routines (used by Component) ----
  void Schedule(Routine::Handle handle, Component* owner);
  size_t runningRoutines() const { return routines_.size(); }

  // ---- internal bookkeeping, called by GameObject ----
  void OnComponentAdded(Component& c);
  void OnActivated(GameObject& o);
  void OnDeactivated(GameObject& o);

 private:
  // A walk list's entry: what the walk reads of each component, in walk order (the object's id,
  // then the component's place in its object), next to each other in memory.
  struct WalkEntry {
    uint64_t key;          // WalkKey(object id, index in object)
    Component* component;  // null: left during a walk, taken out after it
  };
  static uint64_t WalkKey(long long objectId, size_t indexInObject) {
    return (static_cast<uint64_t>(objectId) << 16) | indexInObject;
  }
  const std::vector<Component*>& ComponentsOfType(std::type_index type) const;
  GameObject& NewObject(const std::string& name, GameObject* parent, bool isTemplate);
  static void TakeFromOriginal(GameObject& copy, const GameObject& original);
  GameObject& CopyTree(const GameObject& original, GameObject* parent, ObjectMap& map,
                       std::vector<GameObject*>& created);
  std::unique_ptr<GameObject> TakePutAwayCopy(const GameObject& original);
  GameObject& ReuseCopy(std::unique_ptr<GameObject> root, GameObject* parent);
  void ResetToOriginal(GameObject& copy, const GameObject& original);
  void AddCopiedComponents(const detail::CopyRecord& copy);
  void PutAway(std::vector<GameObject*>& roots);
  void AwakeObject(GameObject& o);
  void RunStartPhase();
  void RunFixedSteps();
  void RunUpdates();
  template <class Hook>
  void ForEachRunningComponent(const std::vector<WalkEntry>& list, Hook hook);  // the hot loop
  template <class Hook>
  void WalkEveryComponent(size_t object, size_t component, size_t count, Hook hook);
  bool AnyWaitingComponentRuns() const;
  void JoinWalks(Component& c);
  void LeaveWalks(Component& c);
  void JoinWalks(GameObject& o);
  void LeaveWalks(GameObject& o);
  static void InsertInWalkOrder(std::vector<WalkEntry>& list, Component& c);
  void TakeOutOfWalk(std::vector<WalkEntry>& list, Component& c);
  void CloseWalkHoles();
  void ResumeRoutines(bool endOfFrame);
  void DestroyPending();
  void DestroyNow(GameObject& o);
  void KillRoutinesOf(GameObject& o);
  void SwitchScene(const std::string& name);

  PrefStore& prefs_;
  Services& services_;
  std::unique_ptr<PhysicsWorld> physics_;

  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  long long sceneLoads_ = 0;
  bool building_ = false;  // objects created by a scene builder wait for its end to wake
  std::vector<Component*> awaitingAwake_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  // Copies of templates put away by Recycle, by their roots; each root's record owns the rest.
  std::vector<std::unique_ptr<GameObject>> putAwayCopies_;
  std::vector<GameObject*> puttingAway_;  // DestroyPending's list, kept for reuse
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  std::vector<Component*> awaitingStart_;
  std::vector<Component*> startBatch_, startWaiting_;  // RunStartPhase's lists, kept for reuse
  // The components with a per-frame or a fixed-step hook whose objects run (active in the
  // hierarchy, not being destroyed), in walk order (object creation order, then each object's
  // components in order). Whether the component itself is enabled is read from it.
  std::vector<WalkEntry> updateList_;
  std::vector<WalkEntry> fixedUpdateList_;
  bool walkHoles_ = false;     // entries left during a walk wait for its end to be taken out
  bool walking_ = false;       // a hook walk is under way
  bool walkChanged_ = false;   // ...and something it may have to start appeared
  long long walkLimitId_ = 0;  // objects from this id on were created during the walk
  long long nextId_ = 1;
  bool anyPendingDestroy_ = false;

  struct RunningRoutine {
    Routine::Handle handle;
    Component* owner;
  };
  std::vector<RunningRoutine> routines_;

  // The one generator, counting its draws.
  struct CountingGenerator {
    std::mt19937 generator;
    unsigned seed = 0;
    unsigned long long draws = 0;
    using result_type = std::mt19937::result_type;
    result_type operator()() {
      ++draws;
      return generator();
    }
  };
  CountingGenerator rng_;
  EngineObserver* observer_ = nullptr;
  bool inFrame_ = false;
  double time_ = 0;
  float frameDt_ = 0;
  float accumulator_ = 0;
  bool inFixedStep_ = false;
  long long frameCount_ = 0;
  std::function<void()> drawHook_;
};

}  // namespace tw
