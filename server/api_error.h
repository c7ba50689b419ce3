#pragma once
// A refused request: the HTTP status and a short code the client can act on, with a sentence
// for people. The server answers it as {"error": CODE, "message": TEXT} and changes nothing.
#include <stdexcept>
#include <string>

namespace tw::server {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}
  int status() const { return status_; }
  const std::string& code() const { return code_; }

  // For a refusal that passes with time (429): when to ask again, sent as Retry-After.
  ApiError& RetryAfter(int seconds) {
    retryAfterSeconds_ = seconds;
    return *this;
  }
  int retryAfterSeconds() const { return retryAfterSeconds_; }

 private:
  int status_;
  std::string code_;
  int retryAfterSeconds_ = 0;
};

}  // namespace tw::server
