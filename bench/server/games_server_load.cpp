// The games server under load, on loopback: a server process on each store (SQLite in a
// temporary folder, Redis of its own on a unix socket), 1,000 players signed in, each on a
// kept-alive connection of its own, all reporting scores at once; then a leaderboard of
// 1,000,000 players and the rank query of one of them. Bounded in count and in time:
//   games_server_load [--players N] [--reports N] [--seconds S] [--board N] [--queries N]
//                     [--store sqlite|redis|both]
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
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
  long reports = 100000;
  double seconds = 20;
  long board = 1000000;
  int queries = 2000;
  std::string store = "both";
};

struct Latencies {
  std::vector<double> ms;
  double Percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  }
};

// tarnwick-server as a child process on a free loopback port.
class Server {
 public:
  Server(const fs::path& folder, std::vector<std::string> args) {
    fs::path portFile = folder / "port";
    fs::remove(portFile);
    std::vector<std::string> all = {
        TW_SERVER_BINARY, "--port",         "0", "--port-file",   portFile.string(), "--threads",
        "1100",           "--address-rate", "0", "--player-rate", "100000000"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--trust-scores");  // made-up scores: this measures the service, not proving
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "server.log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 3000 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream(portFile) >> port_;
    }
    if (port_ == 0) throw std::runtime_error("the server did not start");
  }
  ~Server() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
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
  std::string body, reply, token;
  Clock::time_point sent;
  int nextScore = 1;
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
  }
};

// Runs every connection's request at once until each is done; answers the failures.
int RunAll(CURLM* multi, std::vector<Connection>& connections) {
  for (auto& c : connections) curl_multi_add_handle(multi, c.curl);
  int running = 0, queued = 0, failures = 0;
  do {
    curl_multi_perform(multi, &running);
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      if (msg->data.result != CURLE_OK || status != 200) {
        if (failures++ == 0)
          std::fprintf(stderr, "  a request failed: %s, status %ld\n",
                       curl_easy_strerror(msg->data.result), status);
      }
      curl_multi_remove_handle(multi, msg->easy_handle);
    }
    curl_multi_perform(multi, &running);
  } while (running > 0);
  return failures;
}

void ReportLoad(const std::string& kind, const Server& server, const Settings& s) {
  std::vector<Connection> connections(s.players);
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(s.players));
  for (int i = 0; i < s.players; ++i) {
    char secret[80];
    std::snprintf(secret, sizeof secret, "load-test-device-%08d-secret-0123456789abcdef", i);
    connections[i].headers = curl_slist_append(nullptr, "Content-Type: application/json");
    connections[i].Prepare(server.url() + "/v1/sign-in", json{{"device_secret", secret}}.dump());
  }
  if (int failed = RunAll(multi, connections)) std::printf("  %d sign-ins failed\n", failed);
  for (auto& c : connections) {
    c.token = json::parse(c.reply, nullptr, false).value("token", "");
    c.headers = curl_slist_append(c.headers, ("Authorization: Bearer " + c.token).c_str());
  }

  // Every player keeps one report in flight: as soon as one is answered, the next goes.
  const std::string url = server.url() + "/v1/scores";
  auto sendNext = [&](Connection& c) {
    c.Prepare(url, json{{"leaderboard", tw::GPGSIds::leaderboard_tarnwick__high_score},
                        {"score", c.nextScore++}}
                       .dump());
    c.sent = Clock::now();
    curl_easy_setopt(c.curl, CURLOPT_PRIVATE, &c);
    curl_multi_add_handle(multi, c.curl);
  };
  Latencies latencies;
  long sent = 0, failures = 0;
  auto start = Clock::now();
  auto deadline = start + std::chrono::duration<double>(s.seconds);
  for (auto& c : connections) {
    sendNext(c);
    ++sent;
  }
  int running = 1, queued = 0;
  while (running > 0) {
    curl_multi_perform(multi, &running);
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Connection* c = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &c);
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      auto now = Clock::now();
      latencies.ms.push_back(std::chrono::duration<double, std::milli>(now - c->sent).count());
      if (msg->data.result != CURLE_OK || status != 200) ++failures;
      curl_multi_remove_handle(multi, msg->easy_handle);
      if (sent < s.reports && now < deadline) {
        sendNext(*c);
        ++sent;
      }
    }
    curl_multi_perform(multi, &running);
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  curl_multi_cleanup(multi);
  std::printf("%-8s %-28s %10.0f %9.2f %9.2f   %ld reports, %ld failed, %.1f s\n", kind.c_str(),
              "score reports", static_cast<double>(latencies.ms.size()) / elapsed,
              latencies.Percentile(0.5), latencies.Percentile(0.99),
              static_cast<long>(latencies.ms.size()), failures, elapsed);
}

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

void RankQueries(const std::string& kind, const Server& server, const Settings& s) {
  CURL* curl = curl_easy_init();
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  std::mt19937 random(11);
  std::uniform_int_distribution<long> player(0, s.board - 1);
  Latencies latencies;
  int failures = 0;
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
  curl_easy_cleanup(curl);
  std::printf("%-8s %-28s %10.0f %9.2f %9.2f   %d queries, %d failed, %ld players\n", kind.c_str(),
              "rank query (around, span 0)", s.queries / elapsed, latencies.Percentile(0.5),
              latencies.Percentile(0.99), s.queries, failures, s.board);
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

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
    {
      Server server(folder, args);
      ReportLoad(kind, server, s);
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
    Server server(folder, args);
    RankQueries(kind, server, s);
  } catch (...) {
    if (kind == "redis") Shell(std::string(TW_REDIS_SCRIPT) + " stop " + redisDir.string());
    throw;
  }
  if (kind == "redis") Shell(std::string(TW_REDIS_SCRIPT) + " stop " + redisDir.string());
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--players")
      s.players = std::clamp(std::stoi(value), 1, 2000);
    else if (name == "--reports")
      s.reports = std::clamp(std::stol(value), 1L, 10000000L);
    else if (name == "--seconds")
      s.seconds = std::clamp(std::stod(value), 1.0, 120.0);
    else if (name == "--board")
      s.board = std::clamp(std::stol(value), 1L, 5000000L);
    else if (name == "--queries")
      s.queries = std::clamp(std::stoi(value), 1, 100000);
    else if (name == "--store")
      s.store = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", name.c_str());
      return 2;
    }
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  fs::path folder = fs::temp_directory_path() / ("tw-server-load-" + std::to_string(getpid()));
  std::printf("%-8s %-28s %10s %9s %9s\n", "store", "what", "per second", "p50 ms", "p99 ms");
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
