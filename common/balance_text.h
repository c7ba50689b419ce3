#pragma once
// A text that shows the current diamond balance ("money") every frame while it is on screen.
// The results panel's BALANCE carries one: the ball's contacts refresh that text during a run,
// but the ball is gone once the panel is up, and a reward collected there must still show.
#include "common/number_text.h"
#include "platform/engine.h"

namespace tw {

class BalanceText : public ComponentBase<BalanceText> {
 public:
  Text* text = nullptr;  // the text on this object; the scene sets it

  void Update() override;

 private:
  NumberText shown_;
};

}  // namespace tw
