#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <typeinfo>

#include "platform/engine/physics.h"
#include "platform/prefs.h"

namespace tw {

namespace {
Engine* current = nullptr;
// Game time is summed from float frame lengths; a small tolerance keeps "wait 1.5 s" at exactly
// 150 frames of 0.01 s instead of 151 when the sum lands a hair short.
constexpr double kTimeTolerance = 1e-6;
const std::vector<Component*> kNoComponents;

bool Runs(const Component& c) {
  return c.enabled && c.gameObject->activeInHierarchy() && !c.gameObject->pendingDestroy;
}

// Whether the subtree at `copy` is still the copy of `original` it was made as: the same objects
// in copying order (`objects`, from `next` on), each with the template's number of children and
// its components' classes, in order.
bool KeepsShape(const GameObject& copy, const GameObject& original,
                const std::vector<GameObject*>& objects, size_t& next) {
  if (next >= objects.size() || objects[next] != &copy) return false;
  ++next;
  const auto& components = copy.components();
  if (components.size() != original.components().size() ||
      copy.children().size() != original.children().size())
    return false;
  for (size_t i = 0; i < components.size(); ++i) {
    // Reset in place as the class it says it is (ResetTo), so a class derived from a component
    // that does not say its own is left alone.
    const Component& c = *components[i];
    if (c.Type() != original.components()[i]->Type() || typeid(c) != c.Type()) return false;
  }
  for (size_t i = 0; i < copy.children().size(); ++i)
    if (!KeepsShape(*copy.children()[i], *original.children()[i], objects, next)) return false;
  return true;
}

bool KeepsShape(const GameObject& root, const detail::CopyRecord& record) {
  size_t next = 0;
  return KeepsShape(root, *record.original, record.objects, next) && next == record.objects.size();
}
}  // namespace

void wait_seconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Seconds;
  h.promise().resumeAt = Engine::Current().time() + seconds;
}

void next_frame::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::NextFrame;
  h.promise().frameRequested = Engine::Current().frameCount();
}

Engine::Engine(PrefStore& prefs, Services& services) : prefs_(prefs), services_(services) {
  Seed(std::random_device{}());
  current = this;
  physics_ = std::make_unique<PhysicsWorld>(*this);
}

Engine::~Engine() {
  for (auto& r : routines_) r.handle.destroy();
  routines_.clear();
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->awoken) c->OnDestroy();
  objects_.clear();
  putAwayCopies_.clear();
  templates_.clear();
  physics_.reset();
  if (current == this) current = nullptr;
}

Engine& Engine::Current() {
  assert(current && "no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) throw std::invalid_argument("unknown scene \"" + name + "\"");
  pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) throw std::invalid_argument("unknown scene \"" + name + "\"");
  DestroyPending();
  SwitchScene(name);
}

void Engine::SwitchScene(const std::string& name) {
  if (observer_) observer_->SceneLeaving(sceneName_);
  pendingScene_.clear();
  for (auto& o : objects_) {
    const GameObject* root = o.get();
    while (root->parent_) root = root->parent_;
    if (!root->keepAcrossLoads) o->pendingDestroy = true;
  }
  anyPendingDestroy_ = true;
  DestroyPending();
  // A scene that starts without bodies starts a fresh physics world, so a run plays the same
  // whatever was played before it (a recording of it replays in a fresh game).
  if (physics_->empty()) physics_ = std::make_unique<PhysicsWorld>(*this);
  // The templates go, and with them what their copies could be reset to.
  putAwayCopies_.clear();
  for (auto& o : objects_) o->copyRecord_.reset();
  templates_.clear();
  backAction = nullptr;

  sceneName_ = name;
  ++sceneLoads_;
  if (observer_) observer_->SceneBuilding(name);
  building_ = true;
  scenes_.at(name)(*this);
  building_ = false;
  // Every object of the scene gets early creation before any of them starts.
  std::vector<Component*> waking;
  waking.swap(awaitingAwake_);
  for (Component* c : waking)
    if (c->gameObject->activeInHierarchy() && !c->gameObject->pendingDestroy) {
      if (!c->awoken) {
        c->awoken = true;
        c->Awake();
      }
      c->OnActivated();
      awaitingStart_.push_back(c);
    }
}

// ---------------------------------------------------------------- objects

GameObject& Engine::NewObject(const std::string& name, GameObject* parent, bool isTemplate) {
  auto object = std::make_unique<GameObject>(*this, name);
  GameObject& ref = *object;
  ref.id = nextId_++;
  ref.isTemplate = isTemplate || (parent && parent->isTemplate);
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
  }
  (ref.isTemplate ? templates_ : objects_).push_back(std::move(object));
  return ref;
}

GameObject& Engine::CreateObject(const std::string& name, GameObject* parent) {
  return NewObject(name, parent, false);
}

GameObject& Engine::CreateTemplate(const std::string& name, GameObject* parent) {
  return NewObject(name, parent, true);
}

// What a copy takes from its template's object, the same for a new copy (CopyTree) and for a
// put away one made new (ResetToOriginal); all else on it is its own. Its parent is set already.
void Engine::TakeFromOriginal(GameObject& copy, const GameObject& original) {
  copy.name = original.name;
  copy.tag = original.tag;
  copy.transform = original.transform;
  copy.active_ = original.active_;
  copy.RefreshActiveInHierarchy();
}

GameObject& Engine::CopyTree(const GameObject& original, GameObject* parent, ObjectMap& map,
                             std::vector<GameObject*>& created) {
  GameObject& copy = NewObject({}, parent, false);
  TakeFromOriginal(copy, original);
  map[&original] = &copy;
  created.push_back(&copy);
  copy.components_.reserve(original.components_.size());
  for (auto& c : original.components_) {
    std::unique_ptr<Component> clone = c->Clone();
    clone->gameObject = &copy;
    clone->destroyed = false;
    clone->indexInObject = copy.components_.size();
    copy.components_.push_back(std::move(clone));
  }
  for (GameObject* child : original.children_) CopyTree(*child, &copy, map, created);
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
  const bool liveParent = !parent || !parent->isTemplate;
  if (original.isTemplate && liveParent)
    if (std::unique_ptr<GameObject> putAway = TakePutAwayCopy(original))
      return ReuseCopy(std::move(putAway), parent);

  auto record = std::make_unique<detail::CopyRecord>();
  GameObject& root = CopyTree(original, parent, record->map, record->objects);
  for (GameObject* o : record->objects)
    for (auto& c : o->components_) c->RemapReferences(record->map);
  AddCopiedComponents(*record);
  if (original.isTemplate && liveParent) {
    record->original = &original;
    root.copyRecord_ = std::move(record);
  }
  return root;
}

void Engine::AddCopiedComponents(const detail::CopyRecord& copy) {
  for (GameObject* o : copy.objects)
    for (auto& c : o->components_) OnComponentAdded(*c);
}

// The most recently put away copy of `original`, if it still has the template's shape.
std::unique_ptr<GameObject> Engine::TakePutAwayCopy(const GameObject& original) {
  for (size_t i = putAwayCopies_.size(); i-- > 0;) {
    if (putAwayCopies_[i]->copyRecord_->original != &original) continue;
    std::unique_ptr<GameObject> root = std::move(putAwayCopies_[i]);
    putAwayCopies_.erase(putAwayCopies_.begin() + static_cast<std::ptrdiff_t>(i));
    if (KeepsShape(*root, *root->copyRecord_)) return root;
    return nullptr;  // the template changed since: that copy is freed
  }
  return nullptr;
}

// The steps of Instantiate on a put away copy: objects reset in copying order (which hands out
// their ids as copying would), references repointed, then every component added.
GameObject& Engine::ReuseCopy(std::unique_ptr<GameObject> rootOwner, GameObject* parent) {
  GameObject& root = *rootOwner;
  detail::CopyRecord& record = *root.copyRecord_;
  root.parent_ = parent;
  if (parent) parent->children_.push_back(&root);
  ResetToOriginal(root, *record.original);
  objects_.push_back(std::move(rootOwner));
  for (auto& o : record.putAway) objects_.push_back(std::move(o));
  record.putAway.clear();
  for (GameObject* o : record.objects)
    for (auto& c : o->components_) c->RemapReferences(record.map);
  AddCopiedComponents(record);
  return root;
}

// What CopyTree makes of `original`, on the objects of a put away copy of it.
void Engine::ResetToOriginal(GameObject& copy, const GameObject& original) {
  copy.id = nextId_++;
  TakeFromOriginal(copy, original);
  copy.isTemplate = false;
  copy.keepAcrossLoads = false;
  copy.pendingDestroy = false;
  copy.recycle_ = false;
  copy.putAway_ = false;
  assert(copy.staticBodies == 0 && "the physics world let go of every body");
  copy.destroyed_ = false;
  copy.alive_.reset();  // handles taken before it was put away keep reading none
  for (size_t i = 0; i < copy.components_.size(); ++i)
    copy.components_[i]->ResetTo(*original.components_[i]);
  for (size_t i = 0; i < copy.children_.size(); ++i)
    ResetToOriginal(*copy.children_[i], *original.children_[i]);
}

void Engine::Destroy(GameObject& object) {
  object.pendingDestroy = true;
  LeaveWalks(object);
  for (GameObject* child : object.children_) Destroy(*child);  // they stop with their parent
  anyPendingDestroy_ = true;
}

void Engine::Recycle(GameObject& copy) {
  Destroy(copy);
  copy.recycle_ = copy.copyRecord_ != nullptr;
}

void Engine::KeepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->keepAcrossLoads = true;
}

void Engine::OnComponentAdded(Component& c) {
  GameObject& o = *c.gameObject;
  if (o.isTemplate) return;
  byType_[c.Type()].push_back(&c);
  JoinWalks(c);
  // A component on an object the walk may still reach: the walk goes on the slow way.
  if (walking_ && o.id < walkLimitId_) walkChanged_ = true;
  if (building_) {
    awaitingAwake_.push_back(&c);
    return;
  }
  if (!o.activeInHierarchy()) return;  // early creation waits for the first activation
  c.awoken = true;
  c.Awake();
  c.OnActivated();
  awaitingStart_.push_back(&c);
}

void Engine::OnActivated(GameObject& o) {
  JoinWalks(o);
  if (building_) return;              // the end of the build wakes everything
  if (walking_) walkChanged_ = true;  // its unstarted components may start in this walk
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.awoken) {
      c.awoken = true;
      c.Awake();
      awaitingStart_.push_back(&c);
    }
    c.OnActivated();
  }
}

void Engine::OnDeactivated(GameObject& o) {
  LeaveWalks(o);
  for (auto& c : o.components_)
    if (c->awoken) c->OnDeactivated();
  KillRoutinesOf(o);
}

void Engine::KillRoutinesOf(GameObject& o) {
  for (auto& r : routines_)
    if (r.owner && r.owner->gameObject == &o) r.owner = nullptr;  // ended at its next resume
}

const std::vector<Component*>& Engine::ComponentsOfType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? kNoComponents : it->second;
}

Component* Engine::FindComponentByType(std::type_index type, bool includeInactive) const {
  const auto& list = ComponentsOfType(type);
  for (Component* c : list)
    if (!c->destroyed && c->gameObject->activeInHierarchy() && !c->gameObject->pendingDestroy)
      return c;
  if (includeInactive)
    for (Component* c : list)
      if (!c->destroyed && !c->gameObject->pendingDestroy) return c;
  return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> found;
  for (auto& o : objects_)
    if (o->tag == tag && o->activeInHierarchy()) found.push_back(o.get());
  return found;
}

GameObject* Engine::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::FindAny(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- randomness

namespace {

// A whole number in [low, high] from a 32-bit generator. The standard's distributions may map
// the same draws differently in each C++ library, and a seeded run must play the same in the
// browser's build as on the desktop; this is the mapping GCC's library uses (Lemire's
// multiply-and-shift, redrawing the few draws that would favour some results).
template <class Generator>
int UniformInt(Generator& rng, int low, int high) {
  const uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1;
  uint64_t product = uint64_t{rng()} * range;
  uint32_t fraction = static_cast<uint32_t>(product);
  if (fraction < range) {
    const uint32_t threshold = (0u - range) % range;
    while (fraction < threshold) {
      product = uint64_t{rng()} * range;
      fraction = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<uint32_t>(low) + static_cast<uint32_t>(product >> 32));
}

}  // namespace

void Engine::Seed(unsigned seed) { RestoreRandom(seed, 0); }

void Engine::RestoreRandom(unsigned seed, unsigned long long draws) {
  rng_.generator.seed(seed);
  rng_.generator.discard(draws);
  rng_.seed = seed;
  rng_.draws = draws;
}

int Engine::RandomInt(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return UniformInt(rng_, minInclusive, maxExclusive - 1);
}

float Engine::RandomFloat(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // Both ends included: draw on a fine integer grid over the closed range.
  constexpr int kSteps = 1 << 24;
  int k = UniformInt(rng_, 0, kSteps);
  float v = minInclusive + (maxInclusive - minInclusive) * (static_cast<float>(k) / kSteps);
  return std::min(v, maxInclusive);  // at the top of the grid the sum can round past the bound
}

// ---------------------------------------------------------------- routines

void Engine::Schedule(Routine::Handle handle, Component* owner) {
  if (!handle) return;
  handle.promise().owner = owner;
  handle.resume();  // runs until its first suspension
  if (handle.done()) {
    handle.destroy();
    return;
  }
  routines_.push_back({handle, owner});
}

void Engine::ResumeRoutines(bool endOfFrame) {
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine& r = routines_[i];
    if (!r.handle) continue;
    if (!r.owner || !r.owner->gameObject->activeInHierarchy() ||
        r.owner->gameObject->pendingDestroy) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    auto& p = r.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::Seconds:
        ready = !endOfFrame && time_ + kTimeTolerance >= p.resumeAt;
        break;
      case WaitKind::NextFrame:
        ready = !endOfFrame && frameCount_ > p.frameRequested;
        break;
      case WaitKind::EndOfFrame:
        ready = endOfFrame;
        break;
      case WaitKind::Until:
        ready = !endOfFrame && p.condition();
        break;
      case WaitKind::None:
        ready = !endOfFrame;
        break;
    }
    if (!ready) continue;
    Routine::Handle h = r.handle;  // the vector may grow while it runs
    p.wait = WaitKind::None;
    h.resume();
    if (h.done()) {
      h.destroy();
      routines_[i].handle = {};
    }
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// ---------------------------------------------------------------- the frame

namespace {
void EnsureStarted(Component& c) {
  if (!c.started) {
    c.started = true;
    c.Start();
  }
}
}  // namespace

void Engine::RunStartPhase() {
  // The two lists are members so that a frame with components still waiting allocates nothing.
  std::vector<Component*>& batch = startBatch_;
  std::vector<Component*>& waiting = startWaiting_;
  while (!awaitingStart_.empty()) {
    batch.clear();
    batch.swap(awaitingStart_);
    waiting.clear();
    for (Component* c : batch) {
      if (c->started || c->gameObject->pendingDestroy) continue;
      if (Runs(*c)) {
        EnsureStarted(*c);
      } else {
        waiting.push_back(c);  // starts once it is enabled and its object active
      }
    }
    bool createdMore = !awaitingStart_.empty();
    awaitingStart_.insert(awaitingStart_.end(), waiting.begin(), waiting.end());
    if (!createdMore) break;
  }
}

// ---------------------------------------------------------------- the walk lists

void Engine::JoinWalks(Component& c) {
  if (!c.gameObject->activeInHierarchy() || c.gameObject->pendingDestroy) return;
  const unsigned hooks = c.Hooks();
  if (hooks & Component::kUpdateHook) InsertInWalkOrder(updateList_, c);
  if (hooks & Component::kFixedUpdateHook) InsertInWalkOrder(fixedUpdateList_, c);
}

void Engine::LeaveWalks(Component& c) {
  const unsigned hooks = c.Hooks();
  if (hooks & Component::kUpdateHook) TakeOutOfWalk(updateList_, c);
  if (hooks & Component::kFixedUpdateHook) TakeOutOfWalk(fixedUpdateList_, c);
}

void Engine::JoinWalks(GameObject& o) {
  if (o.isTemplate) return;
  for (auto& c : o.components_) JoinWalks(*c);
}

void Engine::LeaveWalks(GameObject& o) {
  if (o.isTemplate) return;
  for (auto& c : o.components_) LeaveWalks(*c);
}

// A component's entries follow what its Hooks() says now; JoinWalks and TakeOutOfWalk leave an
// entry that is already right as it is.
void Engine::HooksChanged(Component& c) {
  if (!c.gameObject || c.gameObject->isTemplate) return;
  const unsigned hooks = c.Hooks();
  const bool runs = c.gameObject->activeInHierarchy() && !c.gameObject->pendingDestroy;
  auto follow = [&](std::vector<WalkEntry>& list, unsigned hook) {
    if (runs && (hooks & hook)) {
      // An entry put into a list under walk may move the walk's place: the walk goes on the slow
      // way, over every component, which visits this one as it would any other.
      if (walking_) walkChanged_ = true;
      InsertInWalkOrder(list, c);
    } else {
      TakeOutOfWalk(list, c);
    }
  };
  follow(updateList_, Component::kUpdateHook);
  follow(fixedUpdateList_, Component::kFixedUpdateHook);
}

namespace {
bool KeyBefore(const auto& entry, uint64_t key) { return entry.key < key; }
}  // namespace

// A component already in the list stays where it is (a copy's component can be switched on by
// an earlier one's early creation, before the engine adds it).
void Engine::InsertInWalkOrder(std::vector<WalkEntry>& list, Component& c) {
  assert(c.indexInObject < (1u << 16) && "an object has at most 65536 components");
  const uint64_t key = WalkKey(c.gameObject->id, c.indexInObject);
  if (list.empty() || list.back().key < key) {
    list.push_back({key, &c});  // the usual case: a new object's component goes last
    return;
  }
  auto at = std::lower_bound(list.begin(), list.end(), key, KeyBefore<WalkEntry>);
  for (; at != list.end() && at->key == key; ++at)
    if (at->component == &c) return;
  list.insert(at, {key, &c});
}

// During a walk the entry is only cleared, so that the walk's place in the list stays right.
void Engine::TakeOutOfWalk(std::vector<WalkEntry>& list, Component& c) {
  const uint64_t key = WalkKey(c.gameObject->id, c.indexInObject);
  auto at = std::lower_bound(list.begin(), list.end(), key, KeyBefore<WalkEntry>);
  for (; at != list.end() && at->key == key; ++at) {
    if (at->component != &c) continue;
    if (walking_) {
      at->component = nullptr;
      walkHoles_ = true;
    } else {
      list.erase(at);
    }
    return;
  }
}

void Engine::CloseWalkHoles() {
  if (!walkHoles_) return;
  walkHoles_ = false;
  auto hole = [](const WalkEntry& e) { return e.component == nullptr; };
  std::erase_if(updateList_, hole);
  std::erase_if(fixedUpdateList_, hole);
}

bool Engine::AnyWaitingComponentRuns() const {
  for (const Component* c : awaitingStart_)
    if (!c->started && Runs(*c)) return true;
  return false;
}

// The walk of one hook over the objects in creation order, each object's components in order:
// a component that has not started starts just before its first hook. Objects created by a hook
// wait for the next pass, as they had no start phase yet this frame.
//
// Only the components with the hook are visited, which is the same sequence of calls as visiting
// them all as long as no other component is waiting to start in the walk. When one may be (an
// object was switched on, or a component added to an object the walk still reaches), the walk
// goes on over every component from where it is.
//
// The list holds only components whose objects run, so the walk reads the list in order and,
// of each component, what its hook reads anyway.
template <class Hook>
void Engine::ForEachRunningComponent(const std::vector<WalkEntry>& list, Hook hook) {
  const size_t count = objects_.size();
  if (AnyWaitingComponentRuns()) {
    WalkEveryComponent(0, 0, count, hook);
    return;
  }
  walking_ = true;
  walkChanged_ = false;
  walkLimitId_ = nextId_;
  const uint64_t limit = WalkKey(walkLimitId_, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    const WalkEntry entry = list[i];  // the list may grow while the hook runs
    if (entry.key >= limit) break;    // the rest was created by this walk
    if (!entry.component || !entry.component->enabled) continue;
    Component& c = *entry.component;
    EnsureStarted(c);
    hook(c);
    if (walkChanged_) {
      walking_ = false;
      auto at = std::lower_bound(
          objects_.begin(), objects_.end(), c.gameObject->id,
          [](const std::unique_ptr<GameObject>& o, long long id) { return o->id < id; });
      WalkEveryComponent(static_cast<size_t>(at - objects_.begin()), c.indexInObject + 1, count,
                         hook);
      CloseWalkHoles();
      return;
    }
  }
  walking_ = false;
  CloseWalkHoles();
}

template <class Hook>
void Engine::WalkEveryComponent(size_t object, size_t component, size_t count, Hook hook) {
  for (size_t i = object; i < count; ++i, component = 0) {
    GameObject& o = *objects_[i];
    for (size_t k = component; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (!Runs(c)) continue;
      EnsureStarted(c);
      hook(c);
    }
  }
}

void Engine::RunFixedSteps() {
  accumulator_ += std::min(frameDt_, kMaxCatchUp);
  while (accumulator_ + 1e-7f >= kFixedStep) {
    accumulator_ -= kFixedStep;
    inFixedStep_ = true;
    ForEachRunningComponent(fixedUpdateList_, [](Component& c) { c.FixedUpdate(); });
    physics_->Step(kFixedStep);
    inFixedStep_ = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::RunUpdates() {
  ForEachRunningComponent(updateList_, [](Component& c) { c.Update(); });
}

void Engine::SetClock(const EngineClock& clock) {
  time_ = clock.time;
  frameCount_ = clock.frameCount;
  accumulator_ = clock.accumulator;
}

void Engine::PressBack() {
  if (!backAction) return;
  NotePlayerInput({PlayerInput::Kind::Back});
  auto back = backAction;  // the action may replace itself
  back();
}

void Engine::Frame(float dt) {
  if (observer_) observer_->FrameStarting(dt);
  inFrame_ = true;
  frameDt_ = dt;
  time_ += dt;
  ++frameCount_;
  RunStartPhase();
  RunFixedSteps();
  RunUpdates();
  ResumeRoutines(false);
  if (drawHook_) drawHook_();
  ResumeRoutines(true);
  DestroyPending();
  if (!pendingScene_.empty()) {
    std::string next = pendingScene_;  // SwitchScene clears the request it is handed
    SwitchScene(next);
  }
  prefs_.Flush();
  inFrame_ = false;
  if (observer_) observer_->FrameEnded();
}

void Engine::DestroyNow(GameObject& o) {
  for (GameObject* child : o.children_) DestroyNow(*child);
  KillRoutinesOf(o);
  for (auto& c : o.components_) {
    if (c->awoken) c->OnDestroy();
    c->destroyed = true;  // out of the lookups at once; out of the lists below, all in one go
  }
  o.pendingDestroy = true;
  o.MarkDestroyed();
}

void Engine::DestroyPending() {
  if (!anyPendingDestroy_) return;
  anyPendingDestroy_ = false;
  std::vector<GameObject*>& puttingAway = puttingAway_;
  puttingAway.clear();
  // Children go with their parent.
  for (auto& o : objects_)
    if (o->pendingDestroy && (!o->parent_ || !o->parent_->pendingDestroy)) {
      const bool putAway = o->recycle_ && KeepsShape(*o, *o->copyRecord_);
      DestroyNow(*o);
      if (o->parent_) {
        auto& siblings = o->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
        o->parent_ = nullptr;
      }
      if (putAway) puttingAway.push_back(o.get());
    }
  auto gone = [](const Component* c) { return c->gameObject->pendingDestroy; };
  for (auto& [type, list] : byType_) std::erase_if(list, gone);
  // A scene load marks its objects without Destroy, which takes them out of the walks itself.
  auto walkGone = [](const WalkEntry& e) { return e.component->gameObject->pendingDestroy; };
  std::erase_if(updateList_, walkGone);
  std::erase_if(fixedUpdateList_, walkGone);
  std::erase_if(awaitingStart_, [](Component* c) { return c->gameObject->pendingDestroy; });
  std::erase_if(awaitingAwake_, [](Component* c) { return c->gameObject->pendingDestroy; });
  if (!puttingAway.empty()) PutAway(puttingAway);
  std::erase_if(objects_,
                [](const std::unique_ptr<GameObject>& o) { return !o || o->pendingDestroy; });
}

// Moves the destroyed copies' objects out of the scene's list into their roots' records.
void Engine::PutAway(std::vector<GameObject*>& roots) {
  for (GameObject* root : roots)
    for (GameObject* o : root->copyRecord_->objects) o->putAway_ = true;
  for (auto& o : objects_)
    if (o && o->putAway_) (void)o.release();  // owned again just below
  for (GameObject* root : roots) {
    detail::CopyRecord& record = *root->copyRecord_;
    record.putAway.clear();
    for (size_t i = 1; i < record.objects.size(); ++i)
      record.putAway.emplace_back(record.objects[i]);
    putAwayCopies_.emplace_back(root);
  }
}

}  // namespace tw
