/*
 * Turns a control into a kind, a path and an occurrence number, and back again. While recording,
 * IndexOf describes the widget and finds or adds its row in the table; in a replay, Find walks the
 * scene for the object that fits the row. Both count the same way, skipping objects about to be
 * destroyed, and have to stay in step.
 */
#include "replay/controls.h"

#include <string>

namespace tw::replay {

namespace {

// Puts each parent's name in front, so Play under Panel under Canvas gives "Canvas/Panel/Play".
std::string PathOf(const GameObject& object) {
  std::string path = object.name;
  for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

Widget* ControlOn(const GameObject& object, PlayerInput::Kind kind) {
  for (const auto& c : object.components())
    if (IsControlOfKind(*c, kind)) return static_cast<Widget*>(c.get());
  return nullptr;
}

}  // namespace

bool IsControlOfKind(const Component& c, PlayerInput::Kind kind) {
  switch (kind) {
    case PlayerInput::Kind::Slider:
      return dynamic_cast<const Slider*>(&c) != nullptr;
    case PlayerInput::Kind::Button:
      return dynamic_cast<const Button*>(&c) != nullptr;
    case PlayerInput::Kind::Toggle:
      return dynamic_cast<const Toggle*>(&c) != nullptr;
    // Back goes to no widget, so no component matches it.
    case PlayerInput::Kind::Back:
      return false;
  }
  return false;
}

bool OnServiceScreen(const Widget& widget) {
  // The nearest ScreenLayer going up decides, even if one further up differs.
  for (const GameObject* o = widget.gameObject; o; o = o->parent())
    if (const auto* layer = o->GetComponent<ScreenLayer>())
      return layer->layer == UiLayer::FullScreen;
  return false;
}

uint32_t ControlTable::IndexOf(Widget& widget, PlayerInput::Kind kind,
                               std::vector<ControlRef>& refs) {
  // The handle is checked as well as the address, since a new widget may sit where a destroyed one
  // was.
  if (auto it = known_.find(&widget); it != known_.end() && it->second.widget.get() == &widget)
    return it->second.index;
  ControlRef ref{kind, PathOf(*widget.gameObject), 0};
  for (const auto& o : engine_.objects()) {
    // Counts only the matches before this object: the third of three with one path gets occurrence
    // 2.
    if (o.get() == widget.gameObject) break;
    if (!o->pendingDestroy && ControlOn(*o, kind) && PathOf(*o) == ref.path) ++ref.occurrence;
  }
  uint32_t index = 0;
  while (index < refs.size() && !(refs[index] == ref)) ++index;
  if (index == refs.size()) refs.push_back(ref);
  known_[&widget] = {Handle<Widget>(&widget), index};
  return index;
}

Widget* ControlFinder::Find(uint32_t index) {
  // An empty handle, never filled or its widget gone, leads to a new walk of the scene.
  if (Widget* w = found_[index].get()) return w;
  const ControlRef& ref = refs_[index];
  uint32_t seen = 0;
  for (const auto& o : engine_.objects()) {
    Widget* control = ControlOn(*o, ref.kind);
    if (!control || o->pendingDestroy || PathOf(*o) != ref.path) continue;
    // With occurrence 2, the matches seen as 0 and 1 are passed over and the third is taken. Null
    // comes back when the scene has too few.
    if (seen++ == ref.occurrence) {
      found_[index] = Handle<Widget>(control);
      return control;
    }
  }
  return nullptr;
}

}  // namespace tw::replay
