#pragma once
// Objects and components: the building blocks of a scene.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace tw {

class Engine;
class GameObject;

// Mapping from template objects to their copies, used to repoint references inside a copy.
using ObjectMap = std::unordered_map<const GameObject*, GameObject*>;

class Component {
 public:
  virtual ~Component() = default;

  bool enabled = true;
  GameObject* gameObject = nullptr;

  // Hooks, called by the engine in the order of the frame (see Engine::Frame).
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(GameObject& /*other*/) {}
  virtual void OnCollisionEnter(GameObject& /*other*/) {}
  // The component's object became active in the hierarchy (or inactive). Not tied to `enabled`.
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnDestroy() {}

  // Copying from a template. Implemented by ComponentBase<T, Base>.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Makes this component, on its object at its place, what Clone of `original` (a component of
  // exactly the same class) would make: a put away copy of a template is reused this way.
  virtual void ResetTo(const Component& original) = 0;
  // Repoints references into a copied template at the copy's objects.
  virtual void RemapReferences(const ObjectMap& map);
  virtual std::type_index Type() const = 0;
  // The size of the whole component object, for checks that look through its bytes.
  virtual size_t SizeOf() const = 0;

  // Which of the per-frame, per-fixed-step and trigger-entry hooks the class overrides: the
  // engine walks only the components that have one, and the physics world skips the pairs of a
  // moving trigger volume that nobody on either side hears of. Classes that do not say have all.
  enum Hook : unsigned {
    kUpdateHook = 1,
    kFixedUpdateHook = 2,
    kTriggerEnterHook = 4,
    kEveryHook = 7
  };
  virtual unsigned Hooks() const { return kEveryHook; }

  // Starts a routine owned by this component; it runs until its first suspension at once.
  void StartRoutine(Routine routine);
  // A one-shot delayed call, owned by this component.
  void Invoke(std::function<void()> call, double delaySeconds);

  bool awoken = false;       // early creation has run
  bool started = false;      // the start phase has run
  bool destroyed = false;    // its OnDestroy has run; lookups no longer see it
  size_t indexInObject = 0;  // its place in its object's list, for the engine's walk order
};

namespace detail {
// The hooks a component class overrides: taking the address of an inherited hook names the
// base class's function, so its type says where the hook was last declared.
template <class T>
constexpr unsigned HooksOf() {
  unsigned hooks = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
    hooks |= Component::kUpdateHook;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    hooks |= Component::kFixedUpdateHook;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(GameObject&)>)
    hooks |= Component::kTriggerEnterHook;
  return hooks;
}
}  // namespace detail

namespace detail {
// A copy belongs to no object yet, and has neither woken nor started.
template <class T>
std::unique_ptr<T> CloneComponent(const T& original) {
  auto copy = std::make_unique<T>(original);
  copy->gameObject = nullptr;
  copy->awoken = false;
  copy->started = false;
  return copy;
}

// What CloneComponent would make, made in `self`'s place (a copy constructor may do more than
// copy, so it is the copy constructor that runs); `self` keeps its object and its place in it.
// `self` must be a T itself, not of a class derived from T: the engine checks that beforehand.
template <class T>
void ResetComponent(T& self, const T& original) {
  GameObject* owner = self.gameObject;
  const size_t index = self.indexInObject;
  self.~T();
  ::new (static_cast<void*>(&self)) T(original);
  self.gameObject = owner;
  self.indexInObject = index;
  self.awoken = false;
  self.started = false;
  self.destroyed = false;
}
}  // namespace detail

// CRTP helper that gives a component class T its copy, reference and type hooks. `Base` is the
// kind of component T is (a widget, a collider): every component class gets these hooks here, so
// none can copy itself without repointing its references.
template <class T, class Base = Component>
class ComponentBase : public Base {
  static_assert(std::is_base_of_v<Component, Base>);

 public:
  std::unique_ptr<Component> Clone() const override {
    return detail::CloneComponent(static_cast<const T&>(*this));
  }
  void ResetTo(const Component& original) override {
    detail::ResetComponent(static_cast<T&>(*this), static_cast<const T&>(original));
  }
  std::type_index Type() const override { return typeid(T); }
  size_t SizeOf() const override { return sizeof(T); }
  unsigned Hooks() const override { return detail::HooksOf<T>(); }
  void RemapReferences(const ObjectMap& map) override;
};

struct Transform {
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  Vec3 localEuler;  // degrees; drawing only
};

namespace detail {
// What Engine::Instantiate knows of a copy of a template, kept on the copy's root, so that the
// copy can be put away when it is destroyed and reset to the template for a later copy.
struct CopyRecord {
  const GameObject* original = nullptr;
  std::vector<GameObject*> objects;  // in the order they were copied, the root first
  ObjectMap map;                     // the template's objects to the copy's
  std::vector<std::unique_ptr<GameObject>> putAway;  // while put away: objects but the root
};
}  // namespace detail

class GameObject {
 public:
  std::string name;
  std::string tag;
  Transform transform;

  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }

  bool activeSelf() const { return active_; }
  // Cached: kept up to date whenever this object or an ancestor is switched or moved.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent, bool keepWorldPosition = false);
  GameObject* Child(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  GameObject* FindChild(const std::string& childName) const;

  Vec3 position() const;  // world position
  void SetPosition(const Vec3& world);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AttachComponent(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;  // this object first, then its subtree, active or not
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool keepAcrossLoads = false;
  bool isTemplate = false;
  bool pendingDestroy = false;
  int staticBodies = 0;  // static physics volumes on this object, kept by the physics world
  long long id = 0;

  void AttachComponent(std::unique_ptr<Component> c);

  // Shared with the handles to this object; reads false once the object is destroyed. Made on
  // the first request, so objects that no handle refers to cost nothing.
  std::shared_ptr<const bool> AliveFlag();

 private:
  friend class Engine;
  void PropagateActivation(bool wasActive);
  void MarkDestroyed();
  void RefreshActiveInHierarchy();

  bool destroyed_ = false;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<detail::CopyRecord> copyRecord_;  // on the root of a copy of a template
  bool recycle_ = false;                            // put the copy away when it is destroyed
  bool putAway_ = false;                            // ...and it is, as part of a copy

  Engine* engine_;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// A reference to an object, or to a component of one, that may be kept across a wait (a
// routine's local, a delayed call's target): it reads as none once its object is destroyed,
// where a plain pointer would point at freed memory.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target) : target_(target) {  // NOLINT: implicit, so that a pointer converts
    if (GameObject* owner = OwnerOf(target)) {
      alive_ = owner->AliveFlag();
    } else {
      target_ = nullptr;
    }
  }
  T* get() const { return alive_ && *alive_ ? target_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }

 private:
  static GameObject* OwnerOf(T* target) {
    if (!target) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, GameObject>) {
      return const_cast<GameObject*>(target);
    } else {
      return target->gameObject;
    }
  }

  T* target_ = nullptr;
  std::shared_ptr<const bool> alive_;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* c : children_)
    if (auto* t = c->GetComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace tw

#include "platform/engine/reflect.h"

namespace tw {
namespace detail {
template <class P>
P RemapPointer(P p, const ObjectMap& map) {
  if (!p) return p;
  using T = std::remove_cv_t<std::remove_pointer_t<P>>;
  if constexpr (std::is_same_v<T, GameObject>) {
    auto it = map.find(p);
    return it == map.end() ? p : it->second;
  } else if constexpr (std::is_base_of_v<Component, T>) {
    auto it = map.find(p->gameObject);
    if (it == map.end()) return p;
    T* mapped = it->second->template GetComponent<T>();
    return mapped ? mapped : p;
  } else {
    return p;  // materials and other shared assets are not copied
  }
}
}  // namespace detail

template <class T, class Base>
void ComponentBase<T, Base>::RemapReferences(const ObjectMap& map) {
  RemapFields(static_cast<T&>(*this), map);
}
}  // namespace tw
