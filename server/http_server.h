#pragma once
// The HTTP library's server, with connections that hold no thread while they wait. The
// library (0.11) gives each connection a thread of its own for as long as it is kept alive,
// and that thread looks at it every 11 ms (a 10 ms poll, then a 1 ms sleep): with a thousand
// players that is a thousand threads, most of the processor time spent on nothing, and every
// request a wake-up of its own thread. Here a kept-alive connection waits in one epoll set
// that a few workers share: the worker the kernel wakes reads the request, answers it and puts
// the connection back. The library still reads and writes all of HTTP.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tw::server {

class HttpServer : public httplib::Server {
 public:
  // `workers`: requests served at once. A connection waiting for its next request holds none.
  explicit HttpServer(size_t workers = 64);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Stops listening, lets the requests being served finish and closes every connection, so
  // the server ends at once instead of after the keep-alive time.
  void Stop();

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;

  // Called by the library for each accepted connection: it joins the waiting set.
  bool process_and_close_socket(socket_t sock) override;
  void Work();
  void ServeReady(std::uint64_t id);
  // Answers the requests the client has sent; false when the connection is to be closed.
  bool Serve(Connection& connection);
  void CloseIdleConnections();

  int epoll_ = -1;
  int stopEvent_ = -1;  // readable once Stop() was called; every worker sees it
  std::atomic<bool> stopping_ = false;
  std::mutex stopMutex_;  // one Stop() at a time; the second waits for the first
  std::vector<std::thread> workers_;

  // Connections by an id that is never reused (a socket's number is, once it is closed): an
  // event the kernel reported for a connection closed since finds nothing.
  std::mutex connectionsMutex_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::uint64_t nextId_ = 1;
  std::atomic<Clock::rep> nextIdleCheck_ = 0;  // when a worker next looks for idle ones
};

}  // namespace tw::server
