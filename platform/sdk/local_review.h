#pragma once
// The store's review flow on the desktop: the request succeeds after a short wait, and the
// launch shows a rating dialog that completes the flow when the player leaves it.
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"
#include "platform/review.h"

namespace tw::sdk {

class LocalReviewApi : public ReviewApi {
 public:
  static constexpr double kRequestSeconds = 0.3;
  explicit LocalReviewApi(Engine& engine) : engine_(engine) {}
  std::unique_ptr<ReviewClient> NewClient() override;

 private:
  Engine& engine_;
};

// The rating dialog: five stars and "not now"; either ends the launch.
class ReviewDialog : public ComponentBase<ReviewDialog> {
 public:
  std::shared_ptr<ReviewOperation> launch;
  void Finish();
  void OnDestroy() override;
};

}  // namespace tw::sdk
