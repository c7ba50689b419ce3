#pragma once
// The store's in-app review flow: a request, then a launch with what the request returned. Both
// complete later; the game checks their operations once per frame on the main thread.
#include <memory>

namespace tw {

enum class ReviewErrorCode { NoError, Failed };

// What a successful request returns; handed back to the launch.
struct ReviewInfo {
  long long id = 0;
};

// An operation in flight: done() turns true once, then error() and info() hold its result.
class ReviewOperation {
 public:
  bool done() const { return done_; }
  ReviewErrorCode error() const { return error_; }
  const ReviewInfo& info() const { return info_; }
  void Complete(ReviewErrorCode error, ReviewInfo info = {}) {
    done_ = true;
    error_ = error;
    info_ = info;
  }

 private:
  bool done_ = false;
  ReviewErrorCode error_ = ReviewErrorCode::NoError;
  ReviewInfo info_;
};

// One client per prompt.
class ReviewClient {
 public:
  virtual ~ReviewClient() = default;
  virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
  virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewApi {
 public:
  virtual ~ReviewApi() = default;
  virtual std::unique_ptr<ReviewClient> NewClient() = 0;
};

}  // namespace tw
