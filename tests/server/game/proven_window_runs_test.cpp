// Runs played in the window against a games server that proves scores: one player continues
// the first crash with diamonds, another after watching the ad. The game sends each best score
// with its run's recording; the server shows it as being checked, replays the run, and ranks
// it. The runs are played by the game's bot (the continue offer answered by its buttons) on a
// virtual display, with the real games service over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "achievements/gpgs_ids.h"
#include "common/pref_keys.h"
#include "platform/desktop/window.h"
#include "platform/sdk/curl_transport.h"
#include "platform/sdk/online_games_service.h"
#include "tests/server/proving/recorded_runs.h"
#include "tests/server/server_process.h"

namespace tw::server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kBoard = GPGSIds::leaderboard_tarnwick__high_score;

class ProvenWindowRunsTest : public ::testing::TestWithParam<Continue> {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY")) window_ = desktop::Window::Open({}, &openError_).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to open a window on";
    ASSERT_NE(window_, nullptr) << openError_;
    folder_ = fs::temp_directory_path() / ("tw-proven-window-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "player");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The player's entry as the public leaderboard has it, once nothing of theirs is being
  // checked any more (waits at most 20 s).
  static json ProvedEntry(const ServerProcess& server, const std::string& player) {
    httplib::Client client("127.0.0.1", server.port());
    json around;
    for (int i = 0; i < 200; ++i) {
      auto reply = client.Get("/v1/leaderboards/" + kBoard + "/around/" + player);
      if (reply && reply->status == 200) around = json::parse(reply->body);
      if (around.is_object() && around["checking"].is_null() && !around["rank"].is_null()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return around;
  }

  static inline desktop::Window* window_ = nullptr;
  static inline std::string openError_;
  fs::path folder_;
};

TEST_P(ProvenWindowRunsTest, TheContinuedRunIsProvedAndRanked) {
  ServerProcess server(folder_, {"--data", (folder_ / "server").string()});
  std::unique_ptr<sdk::OnlineGamesService> online;
  auto games = [&](Engine& engine) -> GamesService& {
    sdk::OnlineGamesSettings settings{folder_ / "player", {{kBoard, "HIGH SCORE"}}, {}};
    online = std::make_unique<sdk::OnlineGamesService>(
        engine, settings, std::make_unique<sdk::CurlTransport>(server.url()));
    return *online;
  };
  Services base;
  base.audio = &window_->audio();
  base.device = &window_->device();
  auto draw = [](Engine& engine) {
    window_->PollEvents(engine);
    window_->Draw(engine);
  };
  RecordedGameSession session(games, base, draw);
  ASSERT_TRUE(online->WaitForReplies(std::chrono::seconds(10)));  // the launch's sign-in
  session.Frames(2);
  ASSERT_TRUE(online->IsAuthenticated());
  if (GetParam() == Continue::WithDiamonds) session.store.SetInt(keys::kMoney, 600);

  ASSERT_TRUE(session.PlayRun(GetParam(), 700));
  ASSERT_TRUE(online->WaitForReplies(std::chrono::seconds(10)));
  const int best = session.store.GetInt(keys::kHighScore);
  ASSERT_GT(best, 0);

  json around = ProvedEntry(server, online->playerId());
  EXPECT_TRUE(around["checking"].is_null()) << around.dump();
  EXPECT_EQ(around["rank"], 1) << around.dump();
  ASSERT_EQ(around["entries"].size(), 1u) << around.dump();
  EXPECT_EQ(around["entries"][0]["score"], best);
}

INSTANTIATE_TEST_SUITE_P(Continues, ProvenWindowRunsTest,
                         ::testing::Values(Continue::WithDiamonds, Continue::ByTheAd),
                         [](const auto& info) {
                           return info.param == Continue::ByTheAd ? "ByTheAd" : "WithDiamonds";
                         });

}  // namespace
}  // namespace tw::server::testing
