#include "server/listen_socket.h"

#include <sys/socket.h>

namespace tw::server {

namespace {

constexpr int kPendingConnections = 4096;  // the kernel caps it at net.core.somaxconn

}  // namespace

int BindWithLongQueue(httplib::Server& http, const std::string& host, int port) {
  // The library hands over the socket before binding it; listen() again on a socket that
  // listens already only changes the length of its queue.
  socket_t socket = INVALID_SOCKET;
  http.set_socket_options([&socket](socket_t s) {
    int yes = 1;
    // Reuse an address left waiting by a server that just stopped, but not one that serves:
    // a second server on a taken port fails instead of sharing the first one's players.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socket = s;
  });
  int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
  if (bound >= 0 && socket != INVALID_SOCKET) ::listen(socket, kPendingConnections);
  return bound;
}

}  // namespace tw::server
