// tarnwick-server: the games service of Tarnwick (sign-in, the leaderboard, achievements) over
// JSON and HTTP. See server/README.md.
#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "server/games_api.h"
#include "server/http_server.h"
#include "server/listen_socket.h"
#include "server/server_log.h"
#include "server/storage/open_store.h"

namespace {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string portFile;
  std::string siteDir;
  size_t threads = 64;
  tw::server::StoreOptions store;
  tw::server::ApiLimits limits;
};

// Stops the server on SIGINT or SIGTERM: a thread waits for them, so no handler runs inside
// the HTTP library.
std::thread StopOnSignal(tw::server::HttpServer& http) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&http, signals] {
    int received = 0;
    sigwait(&signals, &received);
    http.Stop();
  });
}

int Serve(const ServerOptions& options) {
  std::unique_ptr<tw::server::GamesStore> store;
  try {
    store = tw::server::OpenStore(options.store);
    store->Ping();
  } catch (const std::exception& e) {
    std::cerr << "tarnwick-server: " << e.what() << "\n";
    return 1;
  }
  tw::server::HttpServer http;
  size_t threads = options.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_keep_alive_max_count(1000);
  // A reply goes out in two writes (head, body): without this the second waits for the
  // client's delayed acknowledgement, 40 ms.
  http.set_tcp_nodelay(true);
  tw::server::GamesApi api(*store, options.limits);
  api.Mount(http);
  if (!options.siteDir.empty() && !http.set_mount_point("/", options.siteDir)) {
    std::cerr << "tarnwick-server: --site " << options.siteDir << " is not a folder\n";
    return 2;
  }
  int port = tw::server::BindWithLongQueue(http, options.host, options.port);
  if (port < 0) {
    std::cerr << "tarnwick-server: cannot listen on " << options.host << " port " << options.port
              << "\n";
    return 1;
  }
  if (!options.portFile.empty()) std::ofstream(options.portFile) << port << "\n";
  tw::server::LogLine("listening on http://" + options.host + ":" + std::to_string(port) +
                      " with the " + store->Kind() + " store");
  std::thread stopper = StopOnSignal(http);
  bool ok = http.listen_after_bind();
  if (stopper.joinable()) stopper.detach();
  tw::server::LogLine("stopped");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"tarnwick-server: the games service of Tarnwick over JSON and HTTP"};
  ServerOptions o;
  cli.add_option("--host", o.host, "address to listen on")->capture_default_str();
  cli.add_option("--port", o.port, "port to listen on (0: any free one)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  cli.add_option("--port-file", o.portFile, "write the port listened on to this file");
  cli.add_option("--data", o.store.dataDir, "folder of the SQLite store")->capture_default_str();
  cli.add_option("--redis", o.store.redis,
                 "use Redis instead of SQLite: unix:/PATH/TO/SOCKET or HOST:PORT");
  cli.add_option("--site", o.siteDir, "also serve the files of this folder (the browser build)");
  cli.add_option("--threads", o.threads, "requests served at once")
      ->check(CLI::Range(1, 4096))
      ->capture_default_str();
  cli.add_option("--player-rate", o.limits.requestsPerPlayerPerMinute,
                 "requests a player may make in a minute (0: no limit)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cli.add_option("--address-rate", o.limits.requestsPerAddressPerMinute,
                 "requests an address may make in a minute (0: no limit)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  return Serve(o);
}
