#pragma once
// A connection's bytes for the HTTP library, with as few system calls as a request can have:
// reads in blocks (the library reads a request's head a byte at a time), a reply sent in one
// piece (the library writes its head and its body apart), the connection's addresses asked once.
#include <httplib.h>

#include <array>
#include <string>

namespace tw::server {

class SocketStream final : public httplib::Stream {
 public:
  static constexpr size_t kMaxPending = 64 * 1024;

  // `readMs`, `writeMs`: how long a read or a write waits for the client in the middle of a
  // request.
  SocketStream(socket_t sock, int readMs, int writeMs);

  // Whether the client sent more than the library has read yet (a pipelined request).
  bool HasBuffered() const { return next_ < end_; }
  // Sends what was written; false when the connection takes it no more.
  bool Flush();

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  ssize_t Receive();

  socket_t sock_;
  int readMs_, writeMs_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0, localPort_ = 0;
  std::array<char, 4096> buffer_{};
  size_t next_ = 0, end_ = 0;
  std::string pending_;
};

}  // namespace tw::server
