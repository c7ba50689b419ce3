#pragma once
// Binds the HTTP server to its address with a queue of pending connections long enough for
// many players connecting at once: the HTTP library (0.11) listens with a queue of 5, and a
// burst of connections past it waits seconds for the client to try again.
#include <httplib.h>

#include <string>

namespace tw::server {

// The port bound (any free one for port 0), or -1 when the address cannot be had.
int BindWithLongQueue(httplib::Server& http, const std::string& host, int port);

}  // namespace tw::server
