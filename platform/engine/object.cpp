/*
 * Carries out the tree, activation and lifetime rules of objects and passes changes on to the
 * engine and its physics. Switching or reparenting an object first refreshes the cached effective
 * state of its subtree and only then announces the change, so that whoever is told finds the cache
 * up to date. Templates keep their cache too, but their changes are neither announced nor noted as
 * moves.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

namespace tw {

void Component::RemapReferences(const ObjectMap&) {}

void Component::StartRoutine(Routine routine) {
  // A routine needs a live object to run on; on a hidden one it is dropped unstarted.
  if (!gameObject->activeInHierarchy() || gameObject->pendingDestroy) return;
  gameObject->engine().Schedule(routine.Release(), this);
}

namespace {
Routine DelayedCall(std::function<void()> call, double delaySeconds) {
  co_await wait_seconds{delaySeconds};
  call();
}
}  // namespace

void Component::Invoke(std::function<void()> call, double delaySeconds) {
  StartRoutine(DelayedCall(std::move(call), delaySeconds));
}

GameObject::GameObject(Engine& engine, std::string name)
    : name(std::move(name)), engine_(&engine) {}

GameObject::~GameObject() { MarkDestroyed(); }

std::shared_ptr<const bool> GameObject::AliveFlag() {
  // Starting from !destroyed_ makes a handle taken after destruction read as none at once.
  if (!alive_) alive_ = std::make_shared<bool>(!destroyed_);
  return alive_;
}

void GameObject::MarkDestroyed() {
  destroyed_ = true;
  if (alive_) *alive_ = false;
}

void GameObject::RefreshActiveInHierarchy() {
  const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // the subtree below already agrees
  activeInHierarchy_ = now;
  for (GameObject* child : children_) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  // Read before active_ changes. Under an inactive parent the state is false before and after, so
  // nothing is announced.
  bool wasActive = activeInHierarchy();
  active_ = active;
  RefreshActiveInHierarchy();
  PropagateActivation(wasActive);
}

// Tells the subtree's components that their object's effective state changed.
void GameObject::PropagateActivation(bool wasActive) {
  bool isActive = activeInHierarchy();
  if (wasActive == isActive || isTemplate) return;
  if (isActive) {
    engine_->OnActivated(*this);
  } else {
    engine_->OnDeactivated(*this);
  }
  for (GameObject* child : children_) {
    if (!child->active_) continue;  // its effective state did not change
    // A child that is itself active had the same effective state as this object, so wasActive
    // holds for it too.
    child->PropagateActivation(wasActive);
  }
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
  Vec3 world = position();
  bool wasActive = activeInHierarchy();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  RefreshActiveInHierarchy();
  if (keepWorldPosition) {
    // Works against the new parent, which is already set: world x 5 under a parent at x 2 becomes
    // local x 3.
    SetPosition(world);
  } else if (!isTemplate) {
    engine_->physics().NoteMoved(*this);
  }
  PropagateActivation(wasActive);
}

GameObject* GameObject::FindChild(const std::string& childName) const {
  for (GameObject* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

Vec3 GameObject::position() const {
  Vec3 p = transform.localPosition;
  // Only offsets add up; an ancestor's scale and rotation do not shift its descendants.
  for (const GameObject* o = parent_; o; o = o->parent_) p = p + o->transform.localPosition;
  return p;
}

void GameObject::SetPosition(const Vec3& world) {
  transform.localPosition = parent_ ? world - parent_->position() : world;
  if (!isTemplate) engine_->physics().NoteMoved(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  c->gameObject = this;
  // The size before the push is the new component's index, 0 for the first.
  c->indexInObject = components_.size();
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_->OnComponentAdded(ref);
}

}  // namespace tw
