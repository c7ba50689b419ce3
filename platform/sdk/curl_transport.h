#pragma once
// The desktop's way to the games server: libcurl (opened by the worker, curl_library.h), one
// worker thread that sends the requests in order over one kept-alive connection. Nothing blocks
// the game's frames.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdk/http_transport.h"

namespace tw::sdk {

struct CurlLibrary;

class CurlTransport : public HttpTransport {
 public:
  // `baseUrl`: "http://host:port" (a path after it is kept as the prefix of every request).
  explicit CurlTransport(std::string baseUrl);
  ~CurlTransport() override;

  void Send(HttpRequest request, HttpDone done) override;
  size_t DeliverReplies() override { return answered_.Deliver(); }
  bool WaitUntilAnswered(std::chrono::milliseconds timeout) override {
    return answered_.WaitUntilAnswered(timeout);
  }

 private:
  struct Job {
    HttpRequest request;
    HttpDone done;
  };
  void Work();
  HttpReply Perform(const CurlLibrary& api, void* curl, const HttpRequest& request);

  std::string baseUrl_;
  AnsweredRequests answered_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> stopping_ = false;  // read by a transfer under way as well
  std::thread worker_;
};

}  // namespace tw::sdk
