// An acknowledged score survives the server, and its Redis, being killed while reports arrive:
// after a restart every player's best is at least the highest score the server acknowledged.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "achievements/gpgs_ids.h"
#include "tests/server/server_process.h"
#include "tests/server/test_server.h"

namespace tw::server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPlayers = 16;
// The kill comes once every player has had a few replies (or at the latest after kMaxReportingTime,
// so a stuck server still ends the test), so a slow, busy machine reaches the kill mid-report too.
constexpr auto kReportingTime = std::chrono::milliseconds(400);
constexpr auto kMaxReportingTime = std::chrono::seconds(20);
constexpr int kRepliesBeforeTheKill = 3;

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
  // No rate limit: the reporters are as fast as they can be.
  std::vector<std::string> KillTestArgs() const {
    // The scores are made up: listed as reported.
    std::vector<std::string> args = {"--player-rate", "0", "--address-rate", "0", "--trust-scores"};
    if (redis())
      args.insert(args.end(), {"--redis", "unix:" + (redisDir() / "redis.sock").string()});
    else
      args.insert(args.end(), {"--data", (folder_ / "data").string()});
    return args;
  }

  fs::path folder_;
};

TEST_P(KillTest, NoAcknowledgedScoreIsLostWhenEverythingIsKilled) {
  const std::string board = GPGSIds::leaderboard_tarnwick__high_score;
  std::vector<std::string> tokens, ids;
  std::vector<std::atomic<int>> acknowledged(kPlayers);
  {
    ServerProcess server(folder_, KillTestArgs());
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
    const auto giveUp = std::chrono::steady_clock::now() + kMaxReportingTime;
    auto everyoneHeardBack = [&] {
      for (auto& a : acknowledged)
        if (a < kRepliesBeforeTheKill) return false;
      return true;
    };
    while (!everyoneHeardBack() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.Kill();
    if (redis()) KillRedis(redisDir());
    stop = true;
    for (auto& t : reporters) t.join();
  }
  if (redis()) ASSERT_EQ(Shell(std::string(TW_REDIS_SCRIPT) + " start " + redisDir().string()), 0);
  ServerProcess restarted(folder_, KillTestArgs());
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
