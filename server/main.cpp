// tarnwick-server: the games service of Tarnwick (sign-in, the leaderboard, achievements) over
// JSON and HTTP. See server/README.md.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "server/games_api.h"
#include "server/http_server.h"
#include "server/listen_socket.h"
#include "server/proving/open_proving.h"
#include "server/proving/proof_intake.h"
#include "server/proving/proof_worker.h"
#include "server/server_log.h"
#include "server/storage/open_store.h"

namespace {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string portFile;
  std::string siteDir;
  size_t threads = 256;
  tw::server::StoreOptions store;
  tw::server::ApiLimits limits;
  // Proving scores by replaying their runs.
  bool trustScores = false;  // list every score as reported
  bool proveWorker = false;  // only prove, taking the jobs from Redis; no HTTP
  bool noProver = false;     // prove nothing in this process: workers elsewhere do
  std::vector<std::string> contentFiles;
  uint32_t proveFrames = 200'000;
  double proveSeconds = 20;
  size_t proveMemoryMb = 2048;
};

// Everything proving needs, set up for a server or a worker: the rules, the queue beside the
// store, and what takes reports in.
struct Proving {
  tw::server::ProvingRules rules;
  std::unique_ptr<tw::server::ProofQueue> queue;
  std::optional<tw::server::ProofIntake> intake;
  std::optional<tw::server::ProofWorker> worker;

  Proving(const ServerOptions& options, tw::server::GamesStore& store)
      : rules(tw::server::LoadProvingRules(options.contentFiles)) {
    rules.limits.maxFrames = options.proveFrames;
    rules.limits.maxSeconds = options.proveSeconds;
    // A job held for three times the longest replay belongs to a worker that died.
    const auto abandonedAfter =
        std::chrono::milliseconds(static_cast<long long>(options.proveSeconds * 3000) + 1000);
    queue = tw::server::OpenProofQueue(options.store, abandonedAfter);
    intake.emplace(store, *queue, rules);
    worker.emplace(store, *queue, rules);
  }
};

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Stops the server on SIGINT or SIGTERM: a thread waits for them, so no handler runs inside
// the HTTP library.
std::thread StopOnSignal(tw::server::HttpServer& http) {
  sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&http, signals] {
    int received = 0;
    sigwait(&signals, &received);
    http.Stop();
  });
}

int Serve(const ServerOptions& options) {
  std::unique_ptr<tw::server::GamesStore> store;
  std::optional<Proving> proving;
  try {
    store = tw::server::OpenStore(options.store);
    store->Ping();
    if (!options.trustScores) proving.emplace(options, *store);
  } catch (const std::exception& e) {
    std::cerr << "tarnwick-server: " << e.what() << "\n";
    return 1;
  }
  tw::server::HttpServer http(options.threads);
  http.set_keep_alive_max_count(1000);
  // A reply goes out in two writes (head, body): without this the second waits for the
  // client's delayed acknowledgement, 40 ms.
  http.set_tcp_nodelay(true);
  tw::server::GamesApi api(*store, options.limits, proving ? &*proving->intake : nullptr);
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
  // Started after the stop signals are blocked: they reach the waiting thread only.
  if (proving && !options.noProver) proving->worker->Start();
  bool ok = http.listen_after_bind();
  if (stopper.joinable()) stopper.detach();
  if (proving) proving->worker->Stop();
  tw::server::LogLine("stopped");
  return ok ? 0 : 1;
}

// `--prove-worker`: proves the runs other server copies put in the Redis queue, until SIGINT or
// SIGTERM; its memory is limited, so a replay that grows without end fails alone.
int ProveOnly(const ServerOptions& options) {
  rlimit memory{};
  memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(options.proveMemoryMb) << 20;
  if (setrlimit(RLIMIT_AS, &memory) != 0) {
    std::cerr << "tarnwick-server: cannot limit the worker's memory\n";
    return 1;
  }
  std::unique_ptr<tw::server::GamesStore> store;
  std::optional<Proving> proving;
  try {
    store = tw::server::OpenStore(options.store);
    store->Ping();
    proving.emplace(options, *store);
  } catch (const std::exception& e) {
    std::cerr << "tarnwick-server: " << e.what() << "\n";
    return 1;
  }
  sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  proving->worker->Start();
  tw::server::LogLine("proving runs from Redis at " + options.store.redis);
  int received = 0;
  sigwait(&signals, &received);
  proving->worker->Stop();
  tw::server::LogLine("stopped");
  return 0;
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
  cli.add_flag("--trust-scores", o.trustScores,
               "list every score as reported, with no proof of its run (for tests of the service "
               "alone)");
  cli.add_option("--content", o.contentFiles,
                 "tile layouts of older releases whose runs are proved too (repeatable)");
  cli.add_option("--prove-frames", o.proveFrames, "refuse runs of more frames than this")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_option("--prove-seconds", o.proveSeconds, "refuse runs whose replay takes longer")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_option("--prove-memory", o.proveMemoryMb, "megabytes a --prove-worker process may use")
      ->check(CLI::Range(size_t{256}, size_t{1} << 20))
      ->capture_default_str();
  cli.add_flag("--prove-worker", o.proveWorker,
               "only prove runs, taken from the Redis queue (needs --redis); serve no requests");
  cli.add_flag("--no-prover", o.noProver,
               "prove no runs in this process: --prove-worker processes do (needs --redis)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  if ((o.proveWorker || o.noProver) && o.store.redis.empty()) {
    std::cerr << "tarnwick-server: " << (o.proveWorker ? "--prove-worker" : "--no-prover")
              << " needs --redis: with the SQLite store the server proves runs itself\n";
    return 2;
  }
  if (o.trustScores && (o.proveWorker || o.noProver)) {
    std::cerr << "tarnwick-server: --trust-scores proves nothing; it goes with neither "
                 "--prove-worker nor --no-prover\n";
    return 2;
  }
  return o.proveWorker ? ProveOnly(o) : Serve(o);
}
