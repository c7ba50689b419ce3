#include "server/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tw::server {

namespace {

int Milliseconds(time_t seconds, time_t microseconds) {
  return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

// Waits until `sock` can be read (POLLIN) or written (POLLOUT), at most `ms`.
bool Ready(socket_t sock, short events, int ms) {
  pollfd fd{sock, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, ms);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void Address(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length)) != 0) return;
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(raw, length, host.data(), host.size(), service.data(), service.size(),
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host.data();
  port = std::atoi(service.data());
}

// A connection's bytes for the library, with as few system calls as a request can have: reads
// in blocks (the library reads a request's head a byte at a time), a reply sent in one piece
// (the library writes its head and its body apart), the connection's addresses asked once.
class SocketStream final : public httplib::Stream {
 public:
  static constexpr size_t kMaxPending = 64 * 1024;

  SocketStream(socket_t sock, int readMs, int writeMs)
      : sock_(sock), readMs_(readMs), writeMs_(writeMs) {
    Address(sock_, true, remoteIp_, remotePort_);
    Address(sock_, false, localIp_, localPort_);
  }

  bool HasBuffered() const { return next_ < end_; }

  // Sends what was written; false when the connection takes it no more.
  bool Flush() {
    size_t sent = 0;
    while (sent < pending_.size()) {
      ssize_t n = ::send(sock_, pending_.data() + sent, pending_.size() - sent,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (errno == EAGAIN && !Ready(sock_, POLLOUT, writeMs_)) break;
      } else {
        break;
      }
    }
    bool all = sent == pending_.size();
    pending_.clear();
    return all;
  }

  bool is_readable() const override { return HasBuffered() || Ready(sock_, POLLIN, readMs_); }
  bool is_writable() const override { return Ready(sock_, POLLOUT, writeMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!HasBuffered()) {
      // What the client waits for goes first (a "100 Continue", say).
      if (!pending_.empty() && !Flush()) return -1;
      ssize_t got = Receive();
      if (got <= 0) return got;
      next_ = 0;
      end_ = static_cast<size_t>(got);
    }
    size_t n = std::min(size, end_ - next_);
    std::memcpy(ptr, buffer_.data() + next_, n);
    next_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    pending_.append(ptr, size);
    if (pending_.size() >= kMaxPending && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return sock_; }

 private:
  // A block of what the client sent: at once when it is there, else after waiting for it.
  ssize_t Receive() {
    for (;;) {
      ssize_t got = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if (errno != EAGAIN || !Ready(sock_, POLLIN, readMs_)) return -1;
    }
  }

  socket_t sock_;
  int readMs_, writeMs_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0, localPort_ = 0;
  std::array<char, 4096> buffer_{};
  size_t next_ = 0, end_ = 0;
  std::string pending_;
};

}  // namespace

HttpServer::HttpServer() : stopEvent_(eventfd(0, EFD_CLOEXEC)) {
  if (stopEvent_ < 0) throw std::runtime_error("no event for stopping the HTTP server");
}

HttpServer::~HttpServer() {
  Stop();
  ::close(stopEvent_);
}

void HttpServer::Stop() {
  std::uint64_t one = 1;
  // Never read: it stays readable, so every wait sees it.
  [[maybe_unused]] ssize_t written = ::write(stopEvent_, &one, sizeof one);
  stop();
}

bool HttpServer::WaitForRequest(socket_t sock) const {
  std::array<pollfd, 2> fds = {pollfd{sock, POLLIN, 0}, pollfd{stopEvent_, POLLIN, 0}};
  int ready = 0;
  do {
    ready = ::poll(fds.data(), fds.size(), static_cast<int>(keep_alive_timeout_sec_ * 1000));
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  int yes = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  SocketStream stream(sock, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                      Milliseconds(write_timeout_sec_, write_timeout_usec_));
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.HasBuffered() && !WaitForRequest(sock)) break;
    bool lastOne = left == 1;  // the library then answers with "Connection: close"
    bool closed = false;
    // A request the library refuses still gets its reply.
    bool answered = process_request(stream, lastOne, closed, nullptr);
    ok = stream.Flush() && answered;
    if (!ok || closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace tw::server
