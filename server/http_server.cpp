#include "server/http_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "server/socket_stream.h"

namespace tw::server {

namespace {

constexpr std::uint64_t kStopId = 0;  // the stop event's id in the epoll set
constexpr auto kIdleCheckInterval = std::chrono::seconds(1);

int Milliseconds(time_t seconds, time_t microseconds) {
  return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

}  // namespace

struct HttpServer::Connection {
  Connection(socket_t sock, int readMs, int writeMs, size_t requests)
      : sock(sock), stream(sock, readMs, writeMs), requestsLeft(requests) {}
  ~Connection() {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  socket_t sock;
  SocketStream stream;
  size_t requestsLeft;   // the library's keep-alive count
  bool serving = false;  // a worker has it (so the idle check leaves it alone)
  Clock::time_point lastRequest = Clock::now();
};

HttpServer::HttpServer(size_t workers)
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), stopEvent_(eventfd(0, EFD_CLOEXEC)) {
  if (epoll_ < 0 || stopEvent_ < 0) throw std::runtime_error("no epoll set for the HTTP server");
  epoll_event stop{};
  stop.events = EPOLLIN;  // level-triggered: it wakes every worker, once each
  stop.data.u64 = kStopId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, stopEvent_, &stop) != 0)
    throw std::runtime_error("no stop event for the HTTP server");
  // Accepting only hands a connection over; the workers serve it.
  new_task_queue = [] { return new httplib::ThreadPool(1); };
  for (size_t i = 0; i < std::max<size_t>(workers, 1); ++i)
    workers_.emplace_back([this] { Work(); });
}

HttpServer::~HttpServer() {
  Stop();
  ::close(stopEvent_);
  ::close(epoll_);
}

void HttpServer::Stop() {
  std::lock_guard stopping(stopMutex_);
  if (workers_.empty()) return;
  stop();
  stopping_ = true;
  std::uint64_t one = 1;
  // Never read: it stays readable, so every worker sees it.
  [[maybe_unused]] ssize_t written = ::write(stopEvent_, &one, sizeof one);
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  std::lock_guard lock(connectionsMutex_);
  connections_.clear();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  int yes = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  auto connection = std::make_unique<Connection>(
      sock, Milliseconds(read_timeout_sec_, read_timeout_usec_),
      Milliseconds(write_timeout_sec_, write_timeout_usec_), keep_alive_max_count_);
  std::lock_guard lock(connectionsMutex_);
  if (stopping_) return false;  // closed as it goes
  std::uint64_t id = nextId_++;
  // One-shot: a connection wakes one worker, and no other until that one puts it back.
  epoll_event ready{};
  ready.events = EPOLLIN | EPOLLONESHOT;
  ready.data.u64 = id;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &ready) != 0) return false;
  connections_.emplace(id, std::move(connection));
  return true;
}

void HttpServer::Work() {
  const int waitMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kIdleCheckInterval).count());
  while (!stopping_) {
    epoll_event ready{};
    // One connection at a time: the others stay for workers that are free.
    int count = epoll_wait(epoll_, &ready, 1, waitMs);
    if (stopping_) break;
    if (count == 1 && ready.data.u64 != kStopId) ServeReady(ready.data.u64);
    CloseIdleConnections();
  }
}

void HttpServer::ServeReady(std::uint64_t id) {
  Connection* connection = nullptr;
  {
    std::lock_guard lock(connectionsMutex_);
    auto found = connections_.find(id);
    if (found == connections_.end()) return;  // closed as idle since the kernel reported it
    connection = found->second.get();
    connection->serving = true;
  }
  bool keep = Serve(*connection);
  std::lock_guard lock(connectionsMutex_);
  epoll_event ready{};
  ready.events = EPOLLIN | EPOLLONESHOT;
  ready.data.u64 = id;
  // Put back under the lock: once closed, the socket's number may be another connection's.
  if (keep && !stopping_ && epoll_ctl(epoll_, EPOLL_CTL_MOD, connection->sock, &ready) == 0) {
    connection->serving = false;
    connection->lastRequest = Clock::now();
  } else {
    connections_.erase(id);
  }
}

bool HttpServer::Serve(Connection& connection) {
  SocketStream& stream = connection.stream;
  do {
    bool lastOne = connection.requestsLeft == 1;  // the library then answers "Connection: close"
    bool closed = false;
    // A request the library refuses still gets its reply.
    bool answered = process_request(stream, lastOne, closed, nullptr);
    bool sent = stream.Flush();
    if (!answered || !sent || closed || --connection.requestsLeft == 0) return false;
  } while (stream.HasBuffered());  // pipelined requests already read
  return true;
}

// Whether the client has sent something no worker has read yet: its request waits for a free
// worker, so the connection is not idle, however long it was quiet before.
namespace {
bool HasBytesWaiting(socket_t sock) {
  char byte = 0;
  return ::recv(sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}
}  // namespace

// A kept-alive connection with no request for the keep-alive time is closed, as the library
// would: once a second, by whichever worker comes first. One whose next request has arrived
// is left for its worker (closing it would reset the request, and the client lose it).
void HttpServer::CloseIdleConnections() {
  Clock::time_point now = Clock::now();
  Clock::rep due = nextIdleCheck_.load();
  if (now.time_since_epoch().count() < due ||
      !nextIdleCheck_.compare_exchange_strong(
          due, (now + kIdleCheckInterval).time_since_epoch().count()))
    return;
  auto idleLimit = std::chrono::seconds(keep_alive_timeout_sec_);
  std::lock_guard lock(connectionsMutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    const Connection& connection = *it->second;
    bool idle = !connection.serving && now - connection.lastRequest > idleLimit &&
                !HasBytesWaiting(connection.sock);
    it = idle ? connections_.erase(it) : std::next(it);
  }
}

}  // namespace tw::server
