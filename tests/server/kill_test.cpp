// An acknowledged score survives the server, and its Redis, being killed while reports arrive:
// after a restart every player's best is at least the highest score the server acknowledged.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "achievements/gpgs_ids.h"
#include "tests/server/test_server.h"

extern char** environ;

namespace tw::server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPlayers = 16;
constexpr auto kReportingTime = std::chrono::milliseconds(400);

// A server process on a free loopback port over `store` (sqlite: DIR; redis: a socket).
class ServerProcess {
 public:
  ServerProcess(const fs::path& folder, const std::vector<std::string>& storeArgs) {
    fs::path portFile = folder / "port";
    fs::remove(portFile);
    std::vector<std::string> args = {
        TW_SERVER_BINARY, "--port", "0", "--port-file", portFile.string(), "--player-rate", "0",
        "--address-rate", "0"};
    args.insert(args.end(), storeArgs.begin(), storeArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "server.log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream(portFile) >> port_;
    }
    EXPECT_NE(port_, 0) << "the server did not start; see " << (folder / "server.log");
  }
  ~ServerProcess() { Kill(); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

void KillRedis(const fs::path& dir) {
  std::ifstream pidFile(dir / "redis.pid");
  pid_t pid = 0;
  pidFile >> pid;
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fs::remove(dir / "redis.pid");
}

class KillTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tw-kill-test-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (redis())
      ASSERT_EQ(Shell(std::string(TW_REDIS_SCRIPT) + " start " + redisDir().string()), 0);
  }
  void TearDown() override {
    if (redis()) Shell(std::string(TW_REDIS_SCRIPT) + " stop " + redisDir().string());
    fs::remove_all(folder_);
  }
  bool redis() const { return GetParam() == "redis"; }
  fs::path redisDir() const { return folder_ / "redis"; }
  std::vector<std::string> StoreArgs() const {
    if (redis()) return {"--redis", "unix:" + (redisDir() / "redis.sock").string()};
    return {"--data", (folder_ / "data").string()};
  }

  fs::path folder_;
};

TEST_P(KillTest, NoAcknowledgedScoreIsLostWhenEverythingIsKilled) {
  const std::string board = GPGSIds::leaderboard_tarnwick__high_score;
  std::vector<std::string> tokens, ids;
  std::vector<std::atomic<int>> acknowledged(kPlayers);
  {
    ServerProcess server(folder_, StoreArgs());
    httplib::Client client("127.0.0.1", server.port());
    for (int i = 0; i < kPlayers; ++i) {
      auto reply =
          client.Post("/v1/sign-in", json{{"device_secret", Secret(i)}}.dump(), "application/json");
      ASSERT_TRUE(reply && reply->status == 200);
      json body = json::parse(reply->body);
      tokens.push_back(body["token"]);
      ids.push_back(body["player_id"]);
    }
    // Each player reports rising scores until the kill; a score counts once its reply came.
    std::atomic<bool> stop = false;
    std::vector<std::thread> reporters;
    for (int i = 0; i < kPlayers; ++i)
      reporters.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", server.port());
        c.set_bearer_token_auth(tokens[i].c_str());
        for (int score = 1; !stop; ++score) {
          auto r = c.Post("/v1/scores", json{{"leaderboard", board}, {"score", score}}.dump(),
                          "application/json");
          if (!r) break;  // killed
          if (r->status == 200) acknowledged[i] = score;
        }
      });
    std::this_thread::sleep_for(kReportingTime);
    server.Kill();
    if (redis()) KillRedis(redisDir());
    stop = true;
    for (auto& t : reporters) t.join();
  }
  if (redis()) ASSERT_EQ(Shell(std::string(TW_REDIS_SCRIPT) + " start " + redisDir().string()), 0);
  ServerProcess restarted(folder_, StoreArgs());
  httplib::Client client("127.0.0.1", restarted.port());
  int reported = 0;
  for (int i = 0; i < kPlayers; ++i) {
    auto reply = client.Get("/v1/leaderboards/" + board + "/around/" + ids[i] + "?span=0");
    ASSERT_TRUE(reply && reply->status == 200);
    json body = json::parse(reply->body);
    int best = body["entries"].empty() ? 0 : body["entries"][0]["score"].get<int>();
    EXPECT_GE(best, acknowledged[i].load()) << "player " << i;
    reported += acknowledged[i];
  }
  EXPECT_GT(reported, kPlayers) << "too few reports were made before the kill to show anything";
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::ValuesIn(StoreKinds()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tw::server::testing
