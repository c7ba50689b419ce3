#pragma once
// Put on a panel that stops play (the pause and results panels, the continue offer): each time it
// is shown, the store is told that a moment has come which the player does not feel, to put its
// file in order (platform/prefs.h). The game's rules know nothing of it; the scenes place it.
#include "platform/engine/engine.h"

namespace tw {

class QuietWhenShown : public ComponentBase<QuietWhenShown> {
 public:
  void OnActivated() override { gameObject->engine().prefs().AtQuietMoment(); }
};

}  // namespace tw
