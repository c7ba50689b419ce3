#pragma once
// Names the controls an input goes to so that a replay finds the same control in a scene built
// anew: the path of object names from the root, and which of the objects on that path carrying
// such a control it is, in the scene's order. Lookups are remembered per control while its
// object lives, so a slider moved every frame costs a hash lookup, not a walk of the scene.
#include <optional>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/widgets.h"
#include "replay/recording.h"

namespace tw::replay {

// Whether a component is a control of this kind (a Slider, a Button, a Toggle).
bool IsControlOfKind(const Component& c, PlayerInput::Kind kind);
// The full-screen layer is the outside services' own screens (the ad's page, the games
// service's screens): presses there reach the service, not the game.
bool OnServiceScreen(const Widget& widget);

// A recording's table of controls, filled as inputs arrive.
class ControlTable {
 public:
  explicit ControlTable(const Engine& engine) : engine_(engine) {}
  // The control's index in `refs`, added when it is new.
  uint32_t IndexOf(Widget& widget, PlayerInput::Kind kind, std::vector<ControlRef>& refs);

 private:
  struct Known {
    Handle<Widget> widget;
    uint32_t index;
  };
  const Engine& engine_;
  std::unordered_map<const Widget*, Known> known_;
};

// Finds the controls of a recording's table in the replayed scene.
class ControlFinder {
 public:
  ControlFinder(const Engine& engine, const std::vector<ControlRef>& refs)
      : engine_(engine), refs_(refs), found_(refs.size()) {}
  Widget* Find(uint32_t index);

 private:
  const Engine& engine_;
  const std::vector<ControlRef>& refs_;
  std::vector<Handle<Widget>> found_;
};

}  // namespace tw::replay
