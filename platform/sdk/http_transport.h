#pragma once
// How the online games service reaches its server: JSON requests sent in the background, and
// their replies handed back on the main thread, between frames, when the game asks for them.
// The desktop sends with libcurl on a worker thread (curl_transport.h), the browser with fetch.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tw::sdk {

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string path;    // from the server's root: "/v1/scores"
  std::string body;    // JSON, for a POST
  std::string token;   // the session token, or empty
};

struct HttpReply {
  int status = 0;  // 0: no answer (the server cannot be reached, or it took too long)
  std::string body;
};

using HttpDone = std::function<void(const HttpReply& reply)>;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Sends in the background; `done` runs in a later DeliverReplies.
  virtual void Send(HttpRequest request, HttpDone done) = 0;
  // Runs, on the calling (main) thread, the callbacks of the requests answered so far; answers
  // how many ran.
  virtual size_t DeliverReplies() = 0;
  // Waits until every request sent has its answer (not yet delivered); false after `timeout`.
  virtual bool WaitUntilAnswered(std::chrono::milliseconds timeout) = 0;
};

// The answered requests waiting for the main thread, shared by the transports: any thread
// finishes a request, the main thread delivers.
class AnsweredRequests {
 public:
  void Sent();
  void Answered(HttpDone done, HttpReply reply);
  size_t Deliver();
  bool WaitUntilAnswered(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable allAnswered_;
  int unanswered_ = 0;
  std::vector<std::pair<HttpDone, HttpReply>> waiting_;
};

}  // namespace tw::sdk
