/*
 * Buffers a connected socket both ways for the HTTP library. Reads are served from a block that
 * Receive fills; writes gather in a pending string, sent by Flush, once kMaxPending is reached, or
 * before a read that has to go to the socket. Sends and receives are tried without blocking first,
 * and poll is asked only when they would block, so the timeouts count per wait, not per request.
 * The destructor neither flushes nor closes the socket: both are left to the owner.
 */
#include "server/socket_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw::server {

namespace {

// Waits until `sock` can be read (POLLIN) or written (POLLOUT), at most `ms`.
bool Ready(socket_t sock, short events, int ms) {
  pollfd fd{sock, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, ms);
  } while (ready < 0 && errno == EINTR);
  // A hang-up or error counts as ready too; the send or receive that follows reports it.
  return ready > 0;
}

// On failure `ip` and `port` keep what they held: for a new stream, an empty string and 0.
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

}  // namespace

SocketStream::SocketStream(socket_t sock, int readMs, int writeMs)
    : sock_(sock), readMs_(readMs), writeMs_(writeMs) {
  Address(sock_, true, remoteIp_, remotePort_);
  Address(sock_, false, localIp_, localPort_);
}

bool SocketStream::Flush() {
  size_t sent = 0;
  while (sent < pending_.size()) {
    ssize_t n =
        ::send(sock_, pending_.data() + sent, pending_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (errno == EAGAIN && !Ready(sock_, POLLOUT, writeMs_)) break;
    } else {
      break;
    }
  }
  bool all = sent == pending_.size();
  // Dropped even after a failed send, so a later Flush does not send the rest of a broken reply.
  pending_.clear();
  return all;
}

bool SocketStream::is_readable() const { return HasBuffered() || Ready(sock_, POLLIN, readMs_); }

bool SocketStream::is_writable() const { return Ready(sock_, POLLOUT, writeMs_); }

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (!HasBuffered()) {
    // What the client waits for goes first (a "100 Continue", say).
    if (!pending_.empty() && !Flush()) return -1;
    ssize_t got = Receive();
    // 0 means the client closed its side, -1 an error or a timeout; the buffer still counts as
    // empty then.
    if (got <= 0) return got;
    next_ = 0;
    end_ = static_cast<size_t>(got);
  }
  size_t n = std::min(size, end_ - next_);
  std::memcpy(ptr, buffer_.data() + next_, n);
  next_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  pending_.append(ptr, size);
  if (pending_.size() >= kMaxPending && !Flush()) return -1;
  // Reports the bytes as written though they may only be pending; a failure to send them shows at
  // a later Flush.
  return static_cast<ssize_t>(size);
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = remoteIp_;
  port = remotePort_;
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  ip = localIp_;
  port = localPort_;
}

// A block of what the client sent: at once when it is there, else after waiting for it.
ssize_t SocketStream::Receive() {
  for (;;) {
    ssize_t got = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || !Ready(sock_, POLLIN, readMs_)) return -1;
  }
}

}  // namespace tw::server
