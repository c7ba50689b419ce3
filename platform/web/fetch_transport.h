#pragma once
// The browser's way to the games server: the browser's own fetch (Emscripten's fetch API).
// Requests run alongside the page's frames; their answers reach the game between frames, on the
// main thread, like the desktop's.
#include <memory>
#include <string>

#include "platform/sdk/http_transport.h"

namespace tw::sdk {

class FetchTransport : public HttpTransport {
 public:
  // `baseUrl`: the server's address, usually the page's own origin.
  explicit FetchTransport(std::string baseUrl)
      : baseUrl_(std::move(baseUrl)), answered_(std::make_shared<AnsweredRequests>()) {}

  void Send(HttpRequest request, HttpDone done) override;
  size_t DeliverReplies() override { return answered_->Deliver(); }
  // The page cannot block: this only says whether everything has been answered already.
  bool WaitUntilAnswered(std::chrono::milliseconds) override {
    return answered_->WaitUntilAnswered(std::chrono::milliseconds(0));
  }

 private:
  std::string baseUrl_;
  // Shared with the requests under way, which may finish after the transport has gone.
  std::shared_ptr<AnsweredRequests> answered_;
};

}  // namespace tw::sdk
