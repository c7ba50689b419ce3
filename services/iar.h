#pragma once
// In-app review prompts: the store's two-step review flow as a routine, automatically at a few
// play counts and from the rating buttons. Whether the store shows its card is its own choice.
#include <memory>

#include "platform/engine.h"
#include "platform/review.h"

namespace tw {

// The runs ("playcount") at whose game over the game asks for a review: 27, 51 and 101.
bool IsReviewPlayCount(int playCount);

class IAR : public ComponentBase<IAR> {
 public:
  std::shared_ptr<ReviewClient> _reviewManager;  // the last prompt's client

  void ShowTheReviewAuto();
  void ShowTheReview();
  Routine StartTheReview();
};

}  // namespace tw
