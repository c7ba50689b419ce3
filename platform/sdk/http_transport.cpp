/*
 * Counts requests from Sent to Answered and holds finished ones until Deliver runs their callbacks
 * on the calling thread.
 */
#include "platform/sdk/http_transport.h"

namespace tw::sdk {

void AnsweredRequests::Sent() {
  std::lock_guard lock(mutex_);
  ++unanswered_;
}

void AnsweredRequests::Answered(HttpDone done, HttpReply reply) {
  std::lock_guard lock(mutex_);
  waiting_.emplace_back(std::move(done), std::move(reply));
  // Each Answered needs an earlier Sent, or the count passes zero and waiters are not woken.
  if (--unanswered_ == 0) allAnswered_.notify_all();
}

size_t AnsweredRequests::Deliver() {
  std::vector<std::pair<HttpDone, HttpReply>> ready;
  {
    std::lock_guard lock(mutex_);
    // Answers arriving during the callbacks wait for the next Deliver.
    ready.swap(waiting_);
  }
  // Outside the lock: a callback may send the next request.
  for (auto& [done, reply] : ready)
    if (done) done(reply);
  return ready.size();
}

bool AnsweredRequests::WaitUntilAnswered(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return allAnswered_.wait_for(lock, timeout, [this] { return unanswered_ == 0; });
}

}  // namespace tw::sdk
