// The store's review flow: a rating dialog in the window; in a script each step waits for
// `review ok|fail`, and a launch prints `review launch`.
#include <deque>

#include "app/service_installers.h"
#include "platform/sdk/local_review.h"

namespace tw::app {
namespace {

class ScriptReviewApi : public ReviewApi {
 public:
  explicit ScriptReviewApi(script::ScriptOutput& out) : out_(out) {}

  std::unique_ptr<ReviewClient> NewClient() override { return std::make_unique<Client>(*this); }

  // The oldest step still waited on completes; steps of prompts that ended with their scene
  // are gone from the queue.
  std::optional<std::string> Command(const std::vector<std::string>& args) {
    const std::string& what = args.at(0);
    if (what != "ok" && what != "fail") return "review is ok or fail, not \"" + what + "\"";
    std::shared_ptr<ReviewOperation> step;
    while (!step && !waiting_.empty()) {
      step = waiting_.front().lock();
      waiting_.pop_front();
    }
    if (!step) return "review " + what + ": no review step is waiting";
    if (what == "ok")
      step->Complete(ReviewErrorCode::NoError, {1});
    else
      step->Complete(ReviewErrorCode::Failed);
    return std::nullopt;
  }

 private:
  class Client : public ReviewClient {
   public:
    explicit Client(ScriptReviewApi& api) : api_(api) {}
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override { return api_.Wait(); }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
      api_.out_.Line("review launch");
      return api_.Wait();
    }

   private:
    ScriptReviewApi& api_;
  };

  std::shared_ptr<ReviewOperation> Wait() {
    auto step = std::make_shared<ReviewOperation>();
    waiting_.push_back(step);
    return step;
  }

  script::ScriptOutput& out_;
  std::deque<std::weak_ptr<ReviewOperation>> waiting_;
};

}  // namespace

std::vector<script::CommandSpec> ReviewCommands() {
  return {StandInCommand<ScriptReviewApi>("review", 1, 1, "review ok|fail", &Services::review,
                                          &ScriptReviewApi::Command)};
}

void InstallReview(ServiceContext& ctx) {
  if (ctx.scriptOut)
    ctx.services.review = &ctx.Own<ScriptReviewApi>(*ctx.scriptOut);
  else
    ctx.services.review = &ctx.Own<tw::sdk::LocalReviewApi>(*ctx.engine);
}

}  // namespace tw::app
