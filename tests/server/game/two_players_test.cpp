// Two players, each with a data folder of their own, play against one games server: each
// report reaches the server, and each player's leaderboard screen shows the other with the
// right ranks. Headless, and in the window (the test runs on a virtual display).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "achievements/gpgs_ids.h"
#include "tests/server/server_process.h"

namespace tw::server::testing {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::string output;
};

// The script's output lines and its exit status.
ScriptRun RunScript(const fs::path& script, const fs::path& dataDir, const std::string& server,
                    bool window) {
  std::string command = std::string(TW_BINARY) + " script '" + script.string() + "' --data-dir '" +
                        dataDir.string() + "' --games-server '" + server + "'" +
                        (window ? " --window" : "") + " 2>/dev/null";
  ScriptRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A run that ends with `score`, then the service's leaderboard screen, its first `rows` rows
// printed.
std::string PlayAndShowLeaderboard(int score, int rows) {
  std::string text = R"(load "Main Menu"
frames 1
online wait
load "Game"
frames 1
set mechanics.Scr )" +
                     std::to_string(score) +
                     R"(
call collide.GameOver
frames 1
online wait
call LeaderboardVavaz.ShowLeaderboard
online wait
)";
  for (int i = 0; i < rows; ++i) text += "get GamesScreen.rows[" + std::to_string(i) + "]\n";
  return text;
}

class TwoPlayersTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (window() && !std::getenv("DISPLAY")) GTEST_SKIP() << "no display to open a window on";
    folder_ = fs::temp_directory_path() / ("tw-two-players-" + std::to_string(::getpid()) +
                                           (window() ? "-window" : "-headless"));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  bool window() const { return GetParam(); }

  fs::path WriteScript(const std::string& name, const std::string& text) {
    fs::path file = folder_ / name;
    std::ofstream(file) << text;
    return file;
  }
  // The names the server gave the two players, from its public leaderboard.
  std::map<int, std::string> NamesByScore(const ServerProcess& server) {
    httplib::Client client("127.0.0.1", server.port());
    auto reply =
        client.Get(std::string("/v1/leaderboards/") + GPGSIds::leaderboard_tarnwick__high_score);
    std::map<int, std::string> names;
    EXPECT_TRUE(reply && reply->status == 200)
        << (reply ? reply->body : httplib::to_string(reply.error()));
    if (!reply) return names;
    nlohmann::json top = nlohmann::json::parse(reply->body);
    for (const auto& e : top["entries"])
      names[e["score"].get<int>()] = e["name"].get<std::string>();
    return names;
  }

  fs::path folder_;
};

TEST_P(TwoPlayersTest, EachSeesTheOtherWithTheRightRanks) {
  // The scripts set their scores: listed as reported, with no proof of a run.
  ServerProcess server(folder_, {"--data", (folder_ / "server").string(), "--trust-scores"});
  fs::path anna = folder_ / "anna", ben = folder_ / "ben";

  ScriptRun first = RunScript(WriteScript("anna.tw", PlayAndShowLeaderboard(245, 3)), anna,
                              server.url(), window());
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("leaderboard 245"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("GamesScreen.rows[2] = \"Your rank: 1 of 1\""), std::string::npos)
      << first.output;
  // The device's secret, made at the first launch, is its owner's only.
  struct stat secret {};
  ASSERT_EQ(stat((anna / "games_device_secret").c_str(), &secret), 0);
  EXPECT_EQ(secret.st_mode & 0777, 0600u);
  ScriptRun second =
      RunScript(WriteScript("ben.tw", PlayAndShowLeaderboard(300, 4)), ben, server.url(), window());
  ASSERT_EQ(second.status, 0) << second.output;

  auto names = NamesByScore(server);
  ASSERT_EQ(names.size(), 2u);
  const std::string annaName = names[245], benName = names[300];
  // Ben, just after his run: first, Anna second, his own rank 1 of 2.
  EXPECT_NE(second.output.find("GamesScreen.rows[1] = \"   1.  " + benName + "   300  (you)\""),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("GamesScreen.rows[2] = \"   2.  " + annaName + "   245\""),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("GamesScreen.rows[3] = \"Your rank: 1 of 2\""), std::string::npos)
      << second.output;

  // Anna, at her next launch (a lower score this time), sees Ben above her: the screen reads
  // the server anew.
  ScriptRun again = RunScript(WriteScript("anna2.tw", PlayAndShowLeaderboard(100, 4)), anna,
                              server.url(), window());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("GamesScreen.rows[1] = \"   1.  " + benName + "   300\""),
            std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("GamesScreen.rows[2] = \"   2.  " + annaName + "   245  (you)\""),
            std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("GamesScreen.rows[3] = \"Your rank: 2 of 2\""), std::string::npos)
      << again.output;
}

// The bot plays a run in a fraction of a second; its score still reaches the server (it waits
// for its sign-in first, and for its reports before it stops).
TEST(AutoplayOnlineTest, TheBotsBestScoreReachesTheServer) {
  fs::path folder = fs::temp_directory_path() / ("tw-autoplay-online-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // Listed as reported: this is about the reports arriving, not about proving the runs; short
    // runs, so that their recordings go with them.
    ServerProcess server(folder, {"--data", (folder / "server").string(), "--trust-scores"});
    std::string command =
        std::string(TW_BINARY) + " autoplay --runs 2 --seed 11 --max-frames 1500 --data-dir '" +
        (folder / "bot").string() + "' --games-server '" + server.url() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    ASSERT_EQ(pclose(pipe), 0) << output;
    auto best = output.find("best score ");
    ASSERT_NE(best, std::string::npos) << output;
    int botBest = std::stoi(output.substr(best + 11));

    httplib::Client client("127.0.0.1", server.port());
    auto reply =
        client.Get(std::string("/v1/leaderboards/") + GPGSIds::leaderboard_tarnwick__high_score);
    ASSERT_TRUE(reply && reply->status == 200);
    nlohmann::json top = nlohmann::json::parse(reply->body);
    ASSERT_EQ(top["entries"].size(), 1u) << reply->body << "\n" << output;
    EXPECT_EQ(top["entries"][0]["score"], botBest);
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoPlayersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "window" : "headless"; });

}  // namespace
}  // namespace tw::server::testing
