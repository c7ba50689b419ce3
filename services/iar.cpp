#include "services/iar.h"

#include "common/analytics_events.h"

namespace tw {

TW_REFLECT(IAR) {
  TW_OP(ShowTheReviewAuto);
  TW_OP(ShowTheReview);
}

bool IsReviewPlayCount(int playCount) {
  return playCount == 27 || playCount == 51 || playCount == 101;
}

void IAR::ShowTheReviewAuto() {
  StartRoutine(StartTheReview());
  events::Send(events::kInvoluntaryReview);
}

void IAR::ShowTheReview() {
  StartRoutine(StartTheReview());
  events::Send(events::kVoluntaryReview);
}

// A failed request ends the prompt quietly; the launch's result is not looked at.
Routine IAR::StartTheReview() {
  ReviewApi* api = services().review;
  if (!api) co_return;
  // The routine keeps its own client and operations: a newer prompt may replace the stored
  // client meanwhile. The waits look through plain pointers: GCC 12 destroys a co_await
  // temporary twice, which is harmless only for a condition held without heap storage.
  std::shared_ptr<ReviewClient> client = api->NewClient();
  _reviewManager = client;
  std::shared_ptr<ReviewOperation> request = client->RequestReviewFlow();
  co_await until{[op = request.get()] { return op->done(); }};
  if (request->error() != ReviewErrorCode::NoError) co_return;
  std::shared_ptr<ReviewOperation> launch = client->LaunchReviewFlow(request->info());
  co_await until{[op = launch.get()] { return op->done(); }};
}

}  // namespace tw
