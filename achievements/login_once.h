#pragma once
// Signs the player in to the games service once per launch and, on the main menu of a player
// with more than ten runs, offers the sibling game's promotion. The first holder stays alive
// across scene loads; every later copy removes itself before doing anything.
#include "platform/engine.h"

namespace tw {

class LoginOnce : public ComponentBase<LoginOnce> {
 public:
  // The holder kept for this launch; null at launch and once its object is gone.
  static LoginOnce* Instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool removed_ = false;  // a later copy, on its way out
};

}  // namespace tw
