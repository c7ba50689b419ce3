// The games server under load, on loopback: a server process on each store (SQLite in a
// temporary folder, Redis of its own on a unix socket), 1,000 players signed in, each on a
// kept-alive connection of its own, reporting scores:
//   - at a steady offered rate (10,000 reports a second in all by default), each player on its
//     own schedule; a report's time counts from when it was due, so a server that falls behind
//     shows in the latencies instead of slowing the players down;
//   - as fast as the server answers, one report in flight per player (the most it takes);
// then a leaderboard of 1,000,000 players and the rank query of one of them. Beside the
// latencies it prints the processor time the server (and Redis) spent a report, which a busy
// machine does not add to. Bounded in count and in time:
//   games_server_load [--players N] [--rate R] [--seconds S] [--reports N] [--board N]
//                     [--queries N] [--store sqlite|redis|both] [--client-threads N]
//                     [--server PATH] [--server-threads N]
// (--server: another build of tarnwick-server, to compare two side by side.)
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "achievements/gpgs_ids.h"
#include "server/storage/redis_store.h"
#include "server/storage/sqlite_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Settings {
  int players = 1000;
  double rate = 10000;  // offered reports a second, all players together
  double seconds = 10;  // for each of the two report phases
  long reports = 1000000;
  long board = 1000000;
  int queries = 2000;
  int clientThreads = 8;
  std::string store = "both";
  std::string server = TW_SERVER_BINARY;  // another build, to compare
  int serverThreads = 0;                  // 0: the server's own default
};

struct Latencies {
  std::vector<double> ms;
  double Percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  }
};

// Processor time a process has used so far (user and system), in seconds; 0 when it is gone.
double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');  // the command's name may hold spaces
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15: utime, stime
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  double one = 0;
  file >> one;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", one);
  return text;
}

// tarnwick-server as a child process on a free loopback port.
class Server {
 public:
  Server(const fs::path& folder, std::vector<std::string> args, const Settings& s) {
    fs::path portFile = folder / "port";
    fs::remove(portFile);
    std::vector<std::string> all = {s.server,      "--port",          "0",
                                    "--port-file", portFile.string(), "--address-rate",
                                    "0",           "--player-rate",   "100000000"};
    if (s.serverThreads > 0)
      args.insert(args.end(), {"--threads", std::to_string(s.serverThreads)});
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--trust-scores");  // made-up scores: this measures the service, not proving
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "server.log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("the server could not be started");
    for (int i = 0; i < 3000 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream(portFile) >> port_;
    }
    if (port_ == 0) {
      Stop();
      throw std::runtime_error("the server did not start; see " + (folder / "server.log").string());
    }
  }
  ~Server() { Stop(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  pid_t pid() const { return pid_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  int port_ = 0;
};

size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// One player's connection: a curl handle that is reused for every request.
struct Connection {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  std::string body, reply;
  Clock::time_point due;  // when the request in flight was due to be sent
  Clock::time_point nextDue;
  bool inFlight = false;
  int nextScore = 1;
  Connection() = default;
  Connection(const Connection&) = delete;
  ~Connection() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  void Prepare(const std::string& url, const std::string& payload) {
    body = payload;
    reply.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    // Without this curl sets and restores the handler of SIGPIPE around every transfer step:
    // a sixth of the client's processor time. main ignores SIGPIPE once instead.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  }
};

// A client thread's share of the players, on a curl multi handle of its own.
class PlayerGroup {
 public:
  PlayerGroup(const std::string& url, int first, int count) : url_(url) {
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(count + 8));
    for (int i = 0; i < count; ++i) {
      auto& c = *connections_.emplace_back(std::make_unique<Connection>());
      char secret[80];
      std::snprintf(secret, sizeof secret, "load-test-device-%08d-secret-0123456789abcdef",
                    first + i);
      c.headers = curl_slist_append(nullptr, "Content-Type: application/json");
      c.Prepare(url_ + "/v1/sign-in", json{{"device_secret", secret}}.dump());
    }
  }
  PlayerGroup(const PlayerGroup&) = delete;
  ~PlayerGroup() {
    connections_.clear();
    curl_multi_cleanup(multi_);
  }

  // Signs every player in at once; answers the failures.
  int SignIn() {
    for (auto& c : connections_) Send(*c, Clock::now());
    int failures = 0;
    while (inFlight_ > 0)
      Pump(100, [&](Connection& c, bool ok) {
        std::string token = json::parse(c.reply, nullptr, false).value("token", "");
        if (!ok || token.empty()) ++failures;
        c.headers = curl_slist_append(c.headers, ("Authorization: Bearer " + token).c_str());
      });
    return failures;
  }

  // Reports until `deadline` or `budget` runs out. With a `period`, each player reports once a
  // period from its own starting point in the first one; without, as soon as its last report
  // is answered.
  void Report(Clock::duration period, Clock::time_point deadline, std::atomic<long>& budget,
              std::mt19937& random) {
    auto start = Clock::now();
    std::uniform_real_distribution<double> phase(0, 1);
    for (auto& c : connections_)
      c->nextDue =
          period.count() == 0
              ? start
              : start + std::chrono::duration_cast<Clock::duration>(period * phase(random));
    for (;;) {
      auto now = Clock::now();
      bool sending = now < deadline;
      Clock::time_point nextSend = deadline;  // the earliest report due that is not sent yet
      for (auto& c : connections_) {
        if (!sending || c->inFlight) continue;
        if (c->nextDue > now) {
          nextSend = std::min(nextSend, c->nextDue);
          continue;
        }
        if (budget.fetch_sub(1) <= 0) {
          sending = false;
          break;
        }
        SendReport(*c);
        c->nextDue = period.count() == 0 ? c->nextDue : c->nextDue + period;
      }
      if (!sending && inFlight_ == 0) break;
      // Woken by a reply at once; else at the next report due (all of them when none is).
      auto untilNext = std::chrono::ceil<std::chrono::milliseconds>(nextSend - now).count();
      int waitMs = sending ? static_cast<int>(std::clamp<long long>(untilNext, 0, 100)) : 100;
      Pump(waitMs, [&](Connection& c, bool ok) {
        auto done = Clock::now();
        latencies_.ms.push_back(std::chrono::duration<double, std::milli>(done - c.due).count());
        if (!ok) ++failures_;
        if (period.count() == 0) c.nextDue = done;
      });
    }
  }

  // What the reports since the last call came to: their latencies, how many failed and why the
  // first of those did.
  struct Results {
    Latencies latencies;
    long failures = 0;
    std::string firstFailure;
  };
  Results TakeResults() {
    return {std::exchange(latencies_, {}), std::exchange(failures_, 0),
            std::exchange(firstFailure_, "")};
  }

 private:
  void SendReport(Connection& c) {
    c.Prepare(url_ + "/v1/scores",
              json{{"leaderboard", tw::GPGSIds::leaderboard_tarnwick__high_score},
                   {"score", c.nextScore++}}
                  .dump());
    // Latency counts from when the report was due, which is now unless the player's previous
    // report was answered late.
    Send(c, c.nextDue);
  }
  void Send(Connection& c, Clock::time_point due) {
    c.due = due;
    c.inFlight = true;
    ++inFlight_;
    curl_multi_add_handle(multi_, c.curl);
  }
  // Moves the transfers on (waiting at most `waitMs` for one of them) and hands each finished
  // one to `done` with whether it was answered 200.
  template <class Done>
  void Pump(int waitMs, Done done) {
    int running = 0, queued = 0;
    curl_multi_perform(multi_, &running);
    curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
    curl_multi_perform(multi_, &running);
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Connection* c = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &c);
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      bool ok = msg->data.result == CURLE_OK && status == 200;
      if (!ok && firstFailure_.empty())
        firstFailure_ = std::string(curl_easy_strerror(msg->data.result)) + ", status " +
                        std::to_string(status) + " " + c->reply.substr(0, 200);
      curl_multi_remove_handle(multi_, msg->easy_handle);
      c->inFlight = false;
      --inFlight_;
      done(*c, ok);
    }
  }

  std::string url_;
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Connection>> connections_;
  int inFlight_ = 0;
  Latencies latencies_;
  long failures_ = 0;
  std::string firstFailure_;
};

// The processor time of the server, of its store's own process and of this client over a phase.
struct ProcessorMeter {
  ProcessorMeter(pid_t server, pid_t redis) : pids{server, getpid()} {
    if (redis > 0) {
      pids.push_back(redis);
      names.push_back("redis");
    }
  }
  std::vector<pid_t> pids;
  std::vector<const char*> names = {"server", "client"};
  std::vector<double> start;
  void Start() {
    start.clear();
    for (pid_t pid : pids) start.push_back(ProcessorSeconds(pid));
  }
  std::vector<double> Spent() const {
    std::vector<double> spent;
    for (size_t i = 0; i < pids.size(); ++i) spent.push_back(ProcessorSeconds(pids[i]) - start[i]);
    return spent;
  }
};

class ReportLoad {
 public:
  ReportLoad(const std::string& url, const Settings& s) : settings_(s) {
    int threads = std::clamp(s.clientThreads, 1, s.players);
    for (int t = 0; t < threads; ++t) {
      int first = s.players * t / threads, last = s.players * (t + 1) / threads;
      groups_.push_back(std::make_unique<PlayerGroup>(url, first, last - first));
    }
    std::atomic<int> failed = 0;
    OnEachGroup([&](PlayerGroup& g, int) { failed += g.SignIn(); });
    if (failed > 0) std::printf("  %d of %d sign-ins failed\n", failed.load(), s.players);
  }

  // One phase: `rate` reports a second in all, or as fast as they are answered (0).
  void Run(const std::string& kind, const std::string& label, double rate, ProcessorMeter& meter) {
    auto period = rate > 0 ? std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(settings_.players / rate))
                           : Clock::duration::zero();
    std::atomic<long> budget = settings_.reports;
    std::string load = LoadAverage();
    meter.Start();
    auto start = Clock::now();
    auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(settings_.seconds));
    OnEachGroup([&](PlayerGroup& g, int t) {
      std::mt19937 random(17 + t);
      g.Report(period, deadline, budget, random);
    });
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> cpu = meter.Spent();
    Latencies all;
    long failures = 0;
    for (auto& g : groups_) {
      PlayerGroup::Results results = g->TakeResults();
      all.ms.insert(all.ms.end(), results.latencies.ms.begin(), results.latencies.ms.end());
      failures += results.failures;
      if (!results.firstFailure.empty())
        std::fprintf(stderr, "  a report failed: %s\n", results.firstFailure.c_str());
    }
    double reports = static_cast<double>(all.ms.size());
    std::printf("%-8s %-30s %10.0f %9.2f %9.2f   %ld reports, %ld failed, %.1f s, load %s;",
                kind.c_str(), label.c_str(), reports / elapsed, all.Percentile(0.5),
                all.Percentile(0.99), static_cast<long>(reports), failures, elapsed, load.c_str());
    for (size_t i = 0; i < cpu.size(); ++i)
      std::printf(" %s %.0f us CPU/report", meter.names[i],
                  reports > 0 ? 1e6 * cpu[i] / reports : 0.0);
    std::printf("\n");
    std::fflush(stdout);
  }

 private:
  template <class Work>
  void OnEachGroup(Work work) {
    std::vector<std::thread> threads;
    for (size_t t = 0; t < groups_.size(); ++t)
      threads.emplace_back([&, t] { work(*groups_[t], static_cast<int>(t)); });
    for (auto& thread : threads) thread.join();
  }

  const Settings& settings_;
  std::vector<std::unique_ptr<PlayerGroup>> groups_;
};

std::string PlayerId(long i) {
  char id[17];
  std::snprintf(id, sizeof id, "%016lx", static_cast<unsigned long>(i) * 2654435761UL);
  return id;
}

void LoadBoard(tw::server::GamesStore& store, const Settings& s) {
  std::vector<tw::server::ScoreReport> scores;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> score(0, 5000);
  for (long i = 0; i < s.board; ++i)
    scores.push_back({tw::GPGSIds::leaderboard_tarnwick__high_score, PlayerId(i), score(random)});
  if (auto* sqlite = dynamic_cast<tw::server::SqliteStore*>(&store))
    sqlite->LoadScores(tw::GPGSIds::leaderboard_tarnwick__high_score, scores);
  else
    dynamic_cast<tw::server::RedisStore&>(store).LoadScores(
        tw::GPGSIds::leaderboard_tarnwick__high_score, scores);
}

void RankQueries(const std::string& kind, const Server& server, const Settings& s,
                 ProcessorMeter& meter) {
  CURL* curl = curl_easy_init();
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  std::mt19937 random(11);
  std::uniform_int_distribution<long> player(0, s.board - 1);
  Latencies latencies;
  int failures = 0;
  std::string load = LoadAverage();
  meter.Start();
  auto start = Clock::now();
  for (int q = 0; q < s.queries; ++q) {
    std::string url = server.url() + "/v1/leaderboards/" +
                      tw::GPGSIds::leaderboard_tarnwick__high_score + "/around/" +
                      PlayerId(player(random)) + "?span=0";
    reply.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    auto sent = Clock::now();
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    latencies.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    if (!ok || json::parse(reply, nullptr, false).value("rank", json()).is_null()) ++failures;
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> cpu = meter.Spent();
  curl_easy_cleanup(curl);
  std::printf("%-8s %-30s %10.0f %9.2f %9.2f   %d queries, %d failed, %ld players, load %s;",
              kind.c_str(), "rank query (around, span 0)", s.queries / elapsed,
              latencies.Percentile(0.5), latencies.Percentile(0.99), s.queries, failures, s.board,
              load.c_str());
  for (size_t i = 0; i < cpu.size(); ++i)
    std::printf(" %s %.0f us CPU/query", meter.names[i], 1e6 * cpu[i] / s.queries);
  std::printf("\n");
  std::fflush(stdout);
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

pid_t RedisPid(const fs::path& redisDir) {
  pid_t pid = 0;
  std::ifstream(redisDir / "redis.pid") >> pid;
  return pid;
}

void RunStore(const std::string& kind, const fs::path& folder, const Settings& s) {
  fs::create_directories(folder);
  std::vector<std::string> args;
  fs::path redisDir = folder / "redis";
  if (kind == "redis") {
    if (Shell(std::string(TW_REDIS_SCRIPT) + " start " + redisDir.string()) != 0)
      throw std::runtime_error("Redis did not start");
    args = {"--redis", "unix:" + (redisDir / "redis.sock").string()};
  } else {
    args = {"--data", (folder / "data").string()};
  }
  try {
    pid_t redis = kind == "redis" ? RedisPid(redisDir) : 0;
    {
      Server server(folder, args, s);
      ProcessorMeter meter(server.pid(), redis);
      ReportLoad load(server.url(), s);
      char label[64];
      std::snprintf(label, sizeof label, "score reports, %.0f/s offered", s.rate);
      load.Run(kind, label, s.rate, meter);
      load.Run(kind, "score reports, at most", 0, meter);
    }
    {
      std::unique_ptr<tw::server::GamesStore> store;
      if (kind == "redis") {
        auto redis = std::make_unique<tw::server::RedisStore>(args[1]);
        redis->EraseEverything();
        store = std::move(redis);
      } else {
        fs::remove_all(folder / "data");
        store = std::make_unique<tw::server::SqliteStore>(folder / "data");
      }
      LoadBoard(*store, s);
    }
    Server server(folder, args, s);
    ProcessorMeter meter(server.pid(), redis);
    RankQueries(kind, server, s, meter);
  } catch (...) {
    if (kind == "redis") Shell(std::string(TW_REDIS_SCRIPT) + " stop " + redisDir.string());
    throw;
  }
  if (kind == "redis") Shell(std::string(TW_REDIS_SCRIPT) + " stop " + redisDir.string());
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; i += 2) {
    std::string name = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "the option %s needs a value\n", name.c_str());
      return 2;
    }
    std::string value = argv[i + 1];
    try {
      if (name == "--players")
        s.players = std::clamp(std::stoi(value), 1, 2000);
      else if (name == "--rate")
        s.rate = std::clamp(std::stod(value), 1.0, 200000.0);
      else if (name == "--seconds")
        s.seconds = std::clamp(std::stod(value), 1.0, 120.0);
      else if (name == "--reports")
        s.reports = std::clamp(std::stol(value), 1L, 10000000L);
      else if (name == "--board")
        s.board = std::clamp(std::stol(value), 1L, 5000000L);
      else if (name == "--queries")
        s.queries = std::clamp(std::stoi(value), 1, 100000);
      else if (name == "--client-threads")
        s.clientThreads = std::clamp(std::stoi(value), 1, 64);
      else if (name == "--store" && (value == "sqlite" || value == "redis" || value == "both"))
        s.store = value;
      else if (name == "--server")
        s.server = value;
      else if (name == "--server-threads")
        s.serverThreads = std::clamp(std::stoi(value), 1, 4096);
      else {
        std::fprintf(stderr, "unknown option or value: %s %s\n", name.c_str(), value.c_str());
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "the option %s needs a number, not %s\n", name.c_str(), value.c_str());
      return 2;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);  // a closed connection is an error on its request
  curl_global_init(CURL_GLOBAL_DEFAULT);
  fs::path folder = fs::temp_directory_path() / ("tw-server-load-" + std::to_string(getpid()));
  std::printf("%-8s %-30s %10s %9s %9s\n", "store", "what", "per second", "p50 ms", "p99 ms");
  int status = 0;
  for (const std::string kind : {"sqlite", "redis"}) {
    if (s.store != "both" && s.store != kind) continue;
    try {
      RunStore(kind, folder / kind, s);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kind.c_str(), e.what());
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
