#pragma once
// The HTTP library's server with kept-alive connections that wait for their next request in
// the kernel. The library (0.11) looks at an idle connection every 11 ms (a 10 ms poll, then a
// 1 ms sleep): with a thousand players kept alive that was most of the server's processor
// time, spent on nothing. Here an idle connection's thread sleeps in one poll until a request,
// the end of the keep-alive time or Stop(). The library still reads and writes all of HTTP.
#include <httplib.h>

namespace tw::server {

class HttpServer : public httplib::Server {
 public:
  HttpServer();
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Stops listening and wakes every connection that waits for a request, so the server ends
  // at once instead of after the keep-alive time.
  void Stop();

 private:
  bool process_and_close_socket(socket_t sock) override;
  // Whether a request (or the end of the connection) is there to read; false when the
  // keep-alive time passed or the server stops.
  bool WaitForRequest(socket_t sock) const;

  int stopEvent_ = -1;  // readable once Stop() was called
};

}  // namespace tw::server
