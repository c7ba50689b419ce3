// The games server's requests on loopback, over each store: sign-in, scores and ranks,
// achievements, names, and every kind of bad input, which is answered, logged once and changes
// nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "achievements/gpgs_ids.h"
#include "tests/server/test_server.h"

namespace tw::server::testing {
namespace {

using nlohmann::json;

// The one leaderboard these tests report to. kTopPath below is built from it, and namespace-scope
// objects of one file are initialised in the order they are defined, so it has to stay first.
const std::string kBoard = GPGSIds::leaderboard_tarnwick__high_score;
// Read as it stands for the top list, with ?count=N to shorten it, or with /around/<player id> and
// ?span=N for one player's neighbourhood.
const std::string kTopPath = "/v1/leaderboards/" + kBoard;

// Runs each test once per kind of store, the kind's name being the parameter. Tests act through
// HTTP requests to server_ and then often look into store_ directly, so that a reply is checked
// against what was really kept.
class GamesApiTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Each test starts from an empty store, so player counts and ranks can be exact numbers. The
  // skip returns before StartServer, which would otherwise dereference a null store.
  void SetUp() override {
    // The process id and the store's kind keep test processes running side by side out of each
    // other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("tw-server-test-" + std::to_string(::getpid()) + "-" + GetParam());
    store_ = MakeEmptyStore(GetParam(), folder_);
    if (!store_) GTEST_SKIP() << "no test Redis runs (TW_TEST_REDIS is not set)";
    StartServer({});
  }
  // The server is built on *store_, so it goes before the store, and the store goes before the
  // folder is deleted. This also runs after a skipped SetUp, when both pointers are null and reset
  // does nothing.
  void TearDown() override {
    server_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  // Limits are given to the server when it is built, so a test that wants others calls this again.
  // The old server is gone before the new one starts, while the store and its players carry over.
  void StartServer(ApiLimits limits) {
    server_.reset();
    server_ = std::make_unique<TestServer>(*store_, limits);
  }

  // A signed-in player: id and token.
  struct Player {
    std::string id, token;
  };
  // The number picks the device secret: the same n is the same player again with a fresh token,
  // which ends the earlier session, and another n is another player. A field absent from the reply
  // becomes an empty string.
  Player SignIn(int n) {
    json reply = server_->SignIn(Secret(n));
    return {reply.value("player_id", ""), reply.value("token", "")};
  }
  // Hands back the reply unchecked, since some callers expect a refusal; the others must look at
  // the status themselves.
  Reply ReportScore(const Player& p, long long score) {
    return server_->Post("/v1/scores", json{{"leaderboard", kBoard}, {"score", score}}.dump(),
                         p.token);
  }
  // The top list as (name-free) pairs of player id and rank.
  std::vector<std::pair<std::string, long long>> TopRanks() {
    std::vector<std::pair<std::string, long long>> ranks;
    json top = server_->Get(kTopPath).body;
    // Kept in the order the server listed them, so comparing the ranks checks the sorting too.
    for (const json& e : top["entries"]) ranks.emplace_back(e["player_id"], e["rank"]);
    return ranks;
  }

  std::filesystem::path folder_;
  std::unique_ptr<GamesStore> store_;
  // Declared after store_, so that it is also destroyed before it.
  std::unique_ptr<TestServer> server_;
};

TEST_P(GamesApiTest, HealthNamesTheStore) {
  Reply reply = server_->Get("/v1/health");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["status"], "ok");
  EXPECT_EQ(reply.body["store"], GetParam());
}

TEST_P(GamesApiTest, SignInMakesAPlayerOnceAndANewTokenEachTime) {
  json first = server_->SignIn(Secret(1));
  EXPECT_EQ(first["created"], true);
  std::string name = first["name"];
  EXPECT_FALSE(name.empty());
  // The same bound a player's own choice meets: the name_too_long row below has 17 letters and is
  // refused.
  EXPECT_LE(name.size(), 16u);
  json again = server_->SignIn(Secret(1));
  EXPECT_EQ(again["created"], false);
  EXPECT_EQ(again["player_id"], first["player_id"]);
  EXPECT_EQ(again["name"], first["name"]);
  EXPECT_NE(again["token"], first["token"]);
  // The newer sign-in replaces the older session.
  EXPECT_EQ(server_->Get("/v1/me", first["token"]).status, 401);
  EXPECT_EQ(server_->Get("/v1/me", again["token"]).body["player_id"], first["player_id"]);
  EXPECT_NE(server_->SignIn(Secret(2))["player_id"], first["player_id"]);
}

TEST_P(GamesApiTest, TheStoreKeepsOnlyHashesOfSecretsAndTokens) {
  json reply = server_->SignIn(Secret(3));
  auto player = store_->FindPlayer(reply["player_id"]);
  ASSERT_TRUE(player);
  std::string token = reply["token"];
  EXPECT_EQ(token.find(player->tokenHash), std::string::npos);
  // 64 characters is the length of 256 bits written in hex.
  EXPECT_EQ(player->tokenHash.size(), 64u);
  EXPECT_FALSE(store_->PlayerForSecret(Secret(3)));  // looked up only by its hash
}

TEST_P(GamesApiTest, OnePlayersTokenIsRefusedForAnother) {
  Player a = SignIn(1), b = SignIn(2);
  // A token is the player's id, a dot and a secret part; this takes what follows the first dot.
  std::string aSecret = a.token.substr(a.token.find('.') + 1);
  // B's id with A's token secret: the token names B, and B's hash does not match.
  Player forged{b.id, b.id + "." + aSecret};
  EXPECT_EQ(ReportScore(forged, 500).status, 401);
  // A's secret part is still good under A's own id, so the refusal above came from pairing it with
  // B's.
  EXPECT_EQ(ReportScore(a, 10).status, 200);
  EXPECT_FALSE(store_->RankOf(kBoard, b.id));
  EXPECT_EQ(store_->RankOf(kBoard, a.id)->score, 10);
}

TEST_P(GamesApiTest, ABestScoreIsKeptAndOnlyAHigherOneReplacesIt) {
  Player p = SignIn(1);
  struct Step {
    long long score;
    bool improved;
    int best;
  };
  // The steps build on each other, so their order matters: 50 is the first best, 30 is lower, a
  // second 50 only equals it and is no improvement, and 70 replaces it.
  for (Step step :
       {Step{50, true, 50}, Step{30, false, 50}, Step{50, false, 50}, Step{70, true, 70}}) {
    Reply reply = ReportScore(p, step.score);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["improved"], step.improved) << step.score;
    EXPECT_EQ(reply.body["best"], step.best) << step.score;
  }
}

TEST_P(GamesApiTest, EqualScoresShareARankAndTheNextCountsThemAll) {
  std::vector<Player> players;
  // Sorted, these are 500, 500, 500, 300, 200, 100. The three leaders share rank 1 and the next
  // player has three above, hence rank 4, then 5 and 6.
  const int scores[] = {300, 500, 500, 100, 500, 200};
  for (int i = 0; i < 6; ++i) {
    players.push_back(SignIn(i));
    ASSERT_EQ(ReportScore(players.back(), scores[i]).status, 200);
  }
  std::vector<long long> ranks;
  for (const auto& [id, rank] : TopRanks()) ranks.push_back(rank);
  EXPECT_EQ(ranks, (std::vector<long long>{1, 1, 1, 4, 5, 6}));
  // The count shortens only the list; "players" still tells how many are ranked in all.
  json top = server_->Get(kTopPath + "?count=2").body;
  EXPECT_EQ(top["entries"].size(), 2u);
  EXPECT_EQ(top["players"], 6);

  // Around the 200 player (rank 5), one either side: 300 (4), 200 (5), 100 (6).
  json around = server_->Get(kTopPath + "/around/" + players[5].id + "?span=1").body;
  EXPECT_EQ(around["rank"], 5);
  ASSERT_EQ(around["entries"].size(), 3u);
  EXPECT_EQ(around["entries"][0]["score"], 300);
  EXPECT_EQ(around["entries"][0]["rank"], 4);
  EXPECT_EQ(around["entries"][2]["rank"], 6);

  // Around one of the tied leaders, starting in the middle of the tie: still rank 1.
  json tied = server_->Get(kTopPath + "/around/" + players[2].id + "?span=0").body;
  // A rank is one more than the number of higher scores, not a place in the list, which could be 2
  // or 3 for a tied leader.
  EXPECT_EQ(tied["rank"], 1);

  // The 100 player rises past everyone: the ranks below move down, the count stays.
  ASSERT_EQ(ReportScore(players[3], 600).status, 200);
  std::vector<long long> after;
  for (const auto& [id, rank] : TopRanks()) after.push_back(rank);
  // Now 600, 500, 500, 500, 300, 200: the tied three have one player above them, and 300 has four.
  EXPECT_EQ(after, (std::vector<long long>{1, 2, 2, 2, 5, 6}));
  // A better score replaces the player's entry instead of adding a second one.
  EXPECT_EQ(server_->Get(kTopPath).body["players"], 6);
  EXPECT_EQ(server_->Get(kTopPath + "/around/" + players[5].id).body["rank"], 6);
}

TEST_P(GamesApiTest, AroundAPlayerWithoutAScoreIsEmpty) {
  Player p = SignIn(1);
  json reply = server_->Get(kTopPath + "/around/" + p.id).body;
  EXPECT_TRUE(reply["entries"].empty());
  EXPECT_TRUE(reply["rank"].is_null());
}

TEST_P(GamesApiTest, AchievementsKeepTheHighestProgressOfTheGamesList) {
  Player p = SignIn(1);
  auto report = [&](double percent) {
    return server_->Post(
        "/v1/achievements",
        json{{"achievement", GPGSIds::achievement_score_50}, {"percent", percent}}.dump(), p.token);
  };
  EXPECT_EQ(report(40).body["percent"], 40.0);
  EXPECT_EQ(report(100).body["percent"], 100.0);
  // A lower report is answered with the kept 100, not with the 20 that was sent.
  EXPECT_EQ(report(20).body["percent"], 100.0);
  json list = server_->Get("/v1/achievements", p.token).body["achievements"];
  // The list holds the game's achievements whether reported or not; those never reported stand at
  // 0.
  ASSERT_EQ(list.size(), 11u);
  for (const json& a : list)
    EXPECT_EQ(a["percent"], a["achievement"] == GPGSIds::achievement_score_50 ? 100.0 : 0.0);
  // Another player's list is their own.
  Player q = SignIn(2);
  EXPECT_EQ(server_->Get("/v1/achievements", q.token).body["achievements"][0]["percent"], 0.0);
}

TEST_P(GamesApiTest, ANameChangeShowsOnTheLeaderboard) {
  Player p = SignIn(1);
  // Reported before the renaming, so the list must show the player's present name, not the one
  // held when the score came in.
  ReportScore(p, 5);
  Reply renamed = server_->Post("/v1/me/name", R"({"name":"Rolling Ann"})", p.token);
  EXPECT_EQ(renamed.status, 200);
  EXPECT_EQ(server_->Get(kTopPath).body["entries"][0]["name"], "Rolling Ann");
  EXPECT_EQ(server_->Get("/v1/me", p.token).body["name"], "Rolling Ann");
}

// ---- bad input: answered with the right status, logged once, nothing changed ----

struct BadRequest {
  const char* label;
  // Only "GET" is told apart; a row with anything else is sent as a POST with its body.
  const char* method;
  std::string path;
  std::string body;
  // True sends the token of the test's player, false an empty one.
  bool signedIn;
  // Expected twice: as the reply's status and after "refused" in the log line.
  int status;
  const char* code;
};

// Well-formed JSON, so that its size is what gets it refused and not its syntax. The wrapping adds
// 20 bytes: Big(3) is 23 bytes long.
std::string Big(size_t bytes) { return R"({"device_secret":")" + std::string(bytes, 'a') + "\"}"; }

std::vector<BadRequest> BadRequests() {
  // Left open after "score": so that each row supplies the value and the closing brace; score +
  // "5}" is a complete, valid report.
  const std::string score = R"({"leaderboard":")" + kBoard + R"(","score":)";
  // Ends in a comma, so a row adds its "percent" field and the closing brace.
  const std::string ach =
      R"({"achievement":")" + std::string(GPGSIds::achievement_score_50) + "\",";
  // The 32-bit rows sit one step outside the range: 2147483648 is 2^31, and -2147483649 is one
  // below -2^31.
  return {
      {"not_json", "POST", "/v1/sign-in", "{device_secret", false, 400, "bad_request"},
      {"not_an_object", "POST", "/v1/sign-in", "[1]", false, 400, "bad_request"},
      {"too_deep", "POST", "/v1/sign-in", R"({"a":{"b":{"c":{"d":{}}}}})", false, 400,
       "bad_request"},
      {"too_large", "POST", "/v1/sign-in", Big(ApiLimits{}.maxBodyBytes + 1), false, 413,
       "too_large"},
      {"unknown_field", "POST", "/v1/sign-in", R"({"device_secret":"x","admin":true})", false, 400,
       "bad_request"},
      {"secret_twice", "POST", "/v1/sign-in",
       R"({"device_secret":")" + Secret(1) + R"(","device_secret":")" + Secret(2) + "\"}", false,
       400, "bad_request"},
      {"secret_not_a_string", "POST", "/v1/sign-in", R"({"device_secret":12})", false, 400,
       "bad_request"},
      {"secret_too_short", "POST", "/v1/sign-in", R"({"device_secret":"short"})", false, 400,
       "bad_request"},
      {"secret_bad_characters", "POST", "/v1/sign-in",
       R"({"device_secret":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u0000\n"})", false, 400,
       "bad_request"},
      {"no_token", "POST", "/v1/scores", score + "5}", false, 401, "unauthorized"},
      // The token is looked at before the body.
      {"no_token_and_bad_score", "POST", "/v1/scores", score + "5.5}", false, 401, "unauthorized"},
      {"score_fraction", "POST", "/v1/scores", score + "5.5}", true, 400, "bad_request"},
      {"score_string", "POST", "/v1/scores", score + "\"5\"}", true, 400, "bad_request"},
      {"score_bool", "POST", "/v1/scores", score + "true}", true, 400, "bad_request"},
      {"score_above_32_bits", "POST", "/v1/scores", score + "2147483648}", true, 400,
       "bad_request"},
      {"score_below_32_bits", "POST", "/v1/scores", score + "-2147483649}", true, 400,
       "bad_request"},
      {"score_huge", "POST", "/v1/scores", score + "1e400}", true, 400, "bad_request"},
      // Two equal fields: the parser alone would keep the last one.
      {"score_twice", "POST", "/v1/scores", score + "5,\"score\":999999}", true, 400,
       "bad_request"},
      {"score_missing", "POST", "/v1/scores", R"({"leaderboard":")" + kBoard + "\"}", true, 400,
       "bad_request"},
      {"unknown_leaderboard", "POST", "/v1/scores", R"({"leaderboard":"other","score":5})", true,
       404, "unknown_leaderboard"},
      {"recording_not_base64", "POST", "/v1/scores", score + R"(5,"recording":"*&^%"})", true, 400,
       "bad_request"},
      {"recording_too_long", "POST", "/v1/scores",
       score + R"(5,"recording":")" + std::string(ApiLimits{}.maxRecordingChars + 4, 'A') + "\"}",
       true, 413, "too_large"},
      {"unknown_achievement", "POST", "/v1/achievements",
       R"({"achievement":"CgkIq5Kx2_gTEAIQZZ","percent":100})", true, 404, "unknown_achievement"},
      {"percent_above_100", "POST", "/v1/achievements", ach + R"("percent":100.5})", true, 400,
       "bad_request"},
      {"percent_negative", "POST", "/v1/achievements", ach + R"("percent":-1})", true, 400,
       "bad_request"},
      {"name_too_long", "POST", "/v1/me/name", R"({"name":"ABCDEFGHIJKLMNOPQ"})", true, 400,
       "bad_name"},
      {"name_control_character", "POST", "/v1/me/name", R"({"name":"Ann\u001b[2J"})", true, 400,
       "bad_name"},
      {"name_empty", "POST", "/v1/me/name", R"({"name":""})", true, 400, "bad_name"},
      {"top_count_too_big", "GET", kTopPath + "?count=101", "", false, 400, "bad_request"},
      {"top_count_not_a_number", "GET", kTopPath + "?count=ten", "", false, 400, "bad_request"},
      {"top_unknown_board", "GET", "/v1/leaderboards/other", "", false, 404, "unknown_leaderboard"},
      {"around_bad_player", "GET", kTopPath + "/around/not-a-player", "", false, 400,
       "bad_request"},
      {"no_such_request", "GET", "/v1/nothing\x01here", "", false, 404, "not_found"},
  };
}

// The whole table goes through one server under the default limits, so each row added also counts
// towards the request limits.
TEST_P(GamesApiTest, EveryBadRequestIsRefusedLoggedOnceAndChangesNothing) {
  Player p = SignIn(1);
  // The known state that the checks after the loop compare with.
  ASSERT_EQ(ReportScore(p, 77).status, 200);
  for (const BadRequest& bad : BadRequests()) {
    SCOPED_TRACE(bad.label);
    size_t linesBefore = server_->LogLines().size();
    std::string token = bad.signedIn ? p.token : "";
    // Made a std::string because comparing two char pointers would compare addresses, not text.
    Reply reply = std::string(bad.method) == "GET" ? server_->Get(bad.path, token)
                                                   : server_->Post(bad.path, bad.body, token);
    // No second line comes later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reply.status, bad.status) << reply.body;
    EXPECT_EQ(reply.body.value("error", ""), bad.code) << reply.body;
    EXPECT_FALSE(reply.body.value("message", "").empty());
    auto lines = server_->LogLines(linesBefore + 1);
    // Counted after the pause, so a second line for the same request fails here. It must be an
    // ASSERT: the line read next is this request's only if exactly one was added.
    ASSERT_EQ(lines.size(), linesBefore + 1);
    const std::string& line = lines.back();
    EXPECT_NE(line.find("refused " + std::to_string(bad.status)), std::string::npos) << line;
    // The no_such_request path carries a 0x01 byte, which would show up here if it were logged
    // raw. Bytes from 0x80 fail too, whether char is signed or not.
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "unescaped byte in: " << line;
  }
  // Nothing changed: one player (the bad sign-ins made none), the same best, the same name.
  EXPECT_EQ(store_->PlayerCount(kBoard), 1);
  EXPECT_EQ(store_->RankOf(kBoard, p.id)->score, 77);
  // The secret_twice row contains this player's own secret; a sign-in with it would have replaced
  // this session, and the answer would be 401.
  EXPECT_EQ(server_->Get("/v1/me", p.token).status, 200);
  json achievements = server_->Get("/v1/achievements", p.token).body;
  for (const json& a : achievements["achievements"]) EXPECT_EQ(a["percent"], 0.0);
}

TEST_P(GamesApiTest, TheRateLimitsRefuseAPlayerAndAnAddressPastTheirShare) {
  ApiLimits limits;
  // Small enough to reach both limits in ten requests, with the player's own reached well before
  // the address's.
  limits.requestsPerPlayerPerMinute = 3;
  limits.requestsPerAddressPerMinute = 8;
  StartServer(limits);
  Player p = SignIn(1);  // 1 from the address
  std::vector<int> statuses;
  std::vector<Reply> statusReplies;
  // Scores 10, 11, 12 and 13: the fourth report is past the player's three, so the best stays 12.
  // The sign-in did not use up any of the three.
  for (int i = 0; i < 4; ++i) {  // requests 2..5 from the address
    statusReplies.push_back(ReportScore(p, 10 + i));
    statuses.push_back(statusReplies.back().status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429}));
  EXPECT_EQ(store_->RankOf(kBoard, p.id)->score, 12);  // the refused report changed nothing
  // Sixth only because the refused report was counted for the address as well.
  Player q = SignIn(2);                                // 6
  EXPECT_EQ(ReportScore(q, 1).status, 200);            // 7
  EXPECT_EQ(server_->Get(kTopPath).status, 200);       // 8
  Reply refused = server_->Get(kTopPath);              // 9: past the address's share
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body["error"], "rate_limited");
  // This is only Q's second report, within a player's three, so the refusal comes from the
  // address's limit.
  Reply refusedReport = ReportScore(q, 50);  // 10: so is a report, which changes nothing
  EXPECT_EQ(refusedReport.status, 429) << refusedReport.body;
  EXPECT_EQ(store_->RankOf(kBoard, q.id)->score, 1);
  // Both refusals say when to ask again: within the current one-minute window.
  for (const Reply& limited : {statusReplies.back(), refused}) {
    auto retry = limited.headers.find("Retry-After");
    ASSERT_NE(retry, limited.headers.end()) << limited.body;
    int seconds = std::stoi(retry->second);
    // Zero would tell the client to ask again at once, inside the same window.
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 60);
  }
  EXPECT_EQ(server_->Get("/v1/health").status, 200);  // the health check is never limited
}

// Counters are not worth a disk sync: on Redis they stay out of the append-only file, which
// holds the scores (and so does not grow with every request).
TEST_P(GamesApiTest, RedisKeepsTheRequestCountersOutOfItsAppendOnlyFile) {
  if (GetParam() != "redis") GTEST_SKIP() << "an append-only file is Redis's";
  // What this test's requests add to the file: it holds the earlier tests' too.
  std::filesystem::path folder =
      std::filesystem::path(std::getenv("TW_TEST_REDIS")).parent_path() / "appendonlydir";
  // Returns what was added to the append-only files since the last call with the same map, which
  // remembers how far each file was read. A file not met before starts at 0 and is read whole.
  auto appended = [&folder](std::map<std::string, size_t>& sizes) {
    std::string added;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      // Redis appends new writes to the .incr.aof files; the base file beside them is a snapshot.
      if (!file.path().string().ends_with(".incr.aof")) continue;
      std::ifstream in(file.path(), std::ios::binary);
      in.seekg(static_cast<std::streamoff>(sizes[file.path().string()]));
      added.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      sizes[file.path().string()] = std::filesystem::file_size(file.path());
    }
    return added;
  };
  std::map<std::string, size_t> sizes;
  // The result is dropped: this call only moves the marks past what earlier tests wrote.
  appended(sizes);
  Player p = SignIn(1);
  ASSERT_EQ(ReportScore(p, 4321).status, 200);
  ASSERT_EQ(server_->Get(kTopPath).status, 200);
  // Three requests so far, and this call counts itself as the fourth. It comes before the file is
  // read again, so its own write is checked too.
  EXPECT_EQ(store_->CountRequest("address:127.0.0.1", 60), 4);  // counted all the same
  std::string written = appended(sizes);
  // Also shows that the right file was read after the write; without that, finding no counters in
  // it would prove nothing.
  EXPECT_NE(written.find("4321"), std::string::npos);  // the score is on disk
  EXPECT_EQ(written.find("tw:rate:"), std::string::npos);
}

// The kind's name becomes the test's suffix, so it must be unique and made of letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Stores, GamesApiTest, ::testing::ValuesIn(StoreKinds()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tw::server::testing
