// The games service over HTTP, against a transport the test answers: what is sent when, what a
// failure does, and the screens made from the server's replies.
#include "platform/sdk/online_games_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/base64.h"
#include "platform/sdk/device_secret.h"
#include "platform/sdk/games_screen.h"
#include "replay/prover.h"
#include "replay/recording.h"
#include "tests/platform/store_test_support.h"
#include "tests/run/run_test_support.h"

namespace tw::sdk {
namespace {

using nlohmann::json;

// Drives the games service without a network: requests stop in a transport where the test reads
// them, and the test chooses each reply. An answer only queues the reply; the service's callbacks
// run when the engine's next frame delivers it, so tests go request, Answer, Frames, then check.
// The fixture builds an engine, a service and a temporary folder for each test. The later tests
// cover the recording attached to a score and the device secret kept in the data folder.
constexpr char kBoard[] = "board-high-score";
constexpr char kAchievement[] = "achievement-score-50";

// Holds every request until the test answers it; answers reach the game at the next frame.
class HeldTransport : public HttpTransport {
 public:
  struct Held {
    HttpRequest request;
    HttpDone done;
  };
  void Send(HttpRequest request, HttpDone done) override {
    // The request is moved into held first, so the copy for sent has to come from held.back(); the
    // parameter is already moved from.
    held.push_back({std::move(request), std::move(done)});
    sent.push_back(held.back().request);
  }
  size_t DeliverReplies() override {
    // The queue is taken out before any callback runs, so one that queues a further reply cannot
    // disturb this loop; that reply waits for the next delivery.
    auto ready = std::move(answered);
    answered.clear();
    for (auto& [done, reply] : ready) done(reply);
    return ready.size();
  }
  // Does not wait at all: it reports whether a request is still unanswered. A reply queued but not
  // yet delivered no longer counts as held.
  bool WaitUntilAnswered(std::chrono::milliseconds) override { return held.empty(); }
  // Answers the oldest request held.
  void Answer(int status, const json& body = json::object()) {
    // front() on an empty vector is undefined, so an answer without a request fails here. The
    // assertion leaves only this function; the calling test goes on.
    ASSERT_FALSE(held.empty());
    answered.emplace_back(std::move(held.front().done), HttpReply{status, body.dump()});
    held.erase(held.begin());
  }

  std::vector<Held> held;
  // Nothing is removed from this list, so after SignIn() index 0 is the sign-in and a test's own
  // requests start at index 1.
  std::vector<HttpRequest> sent;
  std::vector<std::pair<HttpDone, HttpReply>> answered;
};

class OnlineGamesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    Build([](Engine&) {});
    auto owned = std::make_unique<HeldTransport>();
    // The raw pointer is taken before ownership moves to the service; it is valid only while the
    // service lives.
    transport = owned.get();
    service = std::make_unique<OnlineGamesService>(
        engine,
        OnlineGamesSettings{dir.path(), {{kBoard, "HIGH SCORE"}}, {{kAchievement, "Score 50"}}},
        std::move(owned));
    service->InitializeInstance({});
    service->Activate();
  }
  void SignIn() {
    // A null callback is allowed; the frame below delivers the reply, and only then is the player
    // signed in.
    service->Authenticate(nullptr);
    transport->Answer(
        200, {{"player_id", "00000000000000aa"}, {"token", "00000000000000aa.t"}, {"name", "Ann"}});
    Frames(1);
    ASSERT_TRUE(service->IsAuthenticated());
  }
  GamesScreen* Screen() const {
    // Objects waiting to be destroyed are passed over, so a screen on its way out is not mistaken
    // for the one that replaced it.
    for (const auto& o : engine.objects())
      if (auto* s = o->GetComponent<GamesScreen>(); s && !o->pendingDestroy) return s;
    return nullptr;
  }
  // Gives the text of each row even when its Text is disabled, and an empty list when no screen is
  // open.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    if (GamesScreen* s = Screen())
      for (Text* row : s->rows) rows.push_back(row->text);
    return rows;
  }

  // Declared before the service so that it is destroyed after it: the folder outlasts its user.
  testing::TempDir dir;
  HeldTransport* transport = nullptr;
  std::unique_ptr<OnlineGamesService> service;
};

TEST_F(OnlineGamesTest, SignedOutNothingIsSentAndEveryReportFails) {
  std::vector<bool> answers;
  service->ReportScore(100, kBoard, [&](bool ok) { answers.push_back(ok); });
  service->ReportProgress(kAchievement, 100, [&](bool ok) { answers.push_back(ok); });
  service->ShowLeaderboardUI();
  service->ShowAchievementsUI();
  EXPECT_TRUE(transport->sent.empty());
  // No frame has run, so a refusal is answered within the call itself and not at the next frame.
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(Screen(), nullptr);
}

TEST_F(OnlineGamesTest, SignInSendsTheDeviceSecretAndAnswersEveryoneWaitingOnce) {
  std::vector<bool> answers;
  service->Authenticate([&](bool ok) { answers.push_back(ok); });
  service->Authenticate([&](bool ok) { answers.push_back(ok); });
  ASSERT_EQ(transport->sent.size(), 1u);  // one request for both
  EXPECT_EQ(transport->sent[0].path, "/v1/sign-in");
  EXPECT_EQ(json::parse(transport->sent[0].body)["device_secret"],
            LoadOrMakeDeviceSecret(dir.path()));
  transport->Answer(200, {{"player_id", "00000000000000aa"}, {"token", "00000000000000aa.t"}});
  EXPECT_TRUE(answers.empty());  // replies wait for the main thread's next frame
  Frames(1);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  service->ReportScore(245, kBoard, nullptr);
  // The token from the sign-in reply goes with later requests.
  EXPECT_EQ(transport->sent.back().token, "00000000000000aa.t");
  EXPECT_EQ(json::parse(transport->sent.back().body)["score"], 245);
}

TEST_F(OnlineGamesTest, AFailedSignInLeavesThePlayerSignedOutUntilAsked) {
  std::vector<bool> answers;
  service->Authenticate([&](bool ok) { answers.push_back(ok); });
  transport->Answer(0);  // the server cannot be reached
  Frames(1);
  EXPECT_EQ(answers, (std::vector<bool>{false}));
  EXPECT_FALSE(service->IsAuthenticated());
  Frames(100);
  EXPECT_EQ(transport->sent.size(), 1u);  // nothing is retried by itself
}

TEST_F(OnlineGamesTest, AFailedReportIsDroppedNotRetried) {
  SignIn();
  std::vector<bool> answers;
  service->ReportScore(500, kBoard, [&](bool ok) { answers.push_back(ok); });
  transport->Answer(503, {{"error", "store_unavailable"}});
  Frames(100);
  EXPECT_EQ(answers, (std::vector<bool>{false}));
  EXPECT_EQ(transport->sent.size(), 2u);  // the sign-in and the one report
}

TEST_F(OnlineGamesTest, ScoresOutside32BitsAndUnknownIdsAreNotSent) {
  SignIn();
  // 1LL << 31 is 2147483648, one more than the largest signed 32-bit value, 2147483647.
  service->ReportScore(1LL << 31, kBoard, nullptr);
  service->ReportScore(5, "another-board", nullptr);
  service->ReportProgress("another-achievement", 100, nullptr);
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST_F(OnlineGamesTest, TheLeaderboardScreenShowsTheTopAndTheRanksAroundThePlayer) {
  SignIn();
  service->ShowLeaderboardUI();
  // The sign-in, then the two requests one screen needs: the top list and the ranks around the
  // player.
  ASSERT_EQ(transport->sent.size(), 3u);
  EXPECT_EQ(transport->sent[1].path, std::string("/v1/leaderboards/") + kBoard + "?count=10");
  EXPECT_EQ(transport->sent[2].path,
            std::string("/v1/leaderboards/") + kBoard + "/around/00000000000000aa?span=1");
  json top = {{"players", 40},
              {"entries", {{{"rank", 1}, {"player_id", "b"}, {"name", "Bo"}, {"score", 900}}}}};
  json around = {
      {"rank", 12},
      {"entries",
       {{{"rank", 11}, {"player_id", "c"}, {"name", "Cy"}, {"score", 301}},
        {{"rank", 12}, {"player_id", "00000000000000aa"}, {"name", "Ann"}, {"score", 300}}}}};
  // Answer() takes the oldest request, so the replies must come in the order sent: top first, then
  // around.
  transport->Answer(200, top);
  Frames(1);
  EXPECT_EQ(Screen(), nullptr);  // it opens once both lists have come
  transport->Answer(200, around);
  Frames(1);
  // "12 of 40" joins both replies: the rank is from around and the 40 from the top list's players.
  // "(you)" marks the entry whose player_id is the signed-in one.
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"HIGH SCORE", "   1.  Bo   900", "Your rank: 12 of 40",
                                      "   11.  Cy   301", "   12.  Ann   300  (you)"}));
  // Each entry is drawn as its rank, player and score on a card, the player's own marked; the
  // headings stay text.
  auto cell = [&](const std::string& name) {
    GameObject* o = engine.FindAny(name);
    // A missing object gives a text with its name, so the comparison fails readably instead of
    // following a null pointer.
    return o ? o->GetComponent<Text>()->text : "(no " + name + ")";
  };
  // Row 2 is the rank heading and is still drawn as text. Rows 1, 3 and 4 are entries, so their
  // text is kept but disabled, as the card's cells show it.
  EXPECT_TRUE(Screen()->rows[2]->enabled);
  for (int row : {1, 3, 4}) EXPECT_FALSE(Screen()->rows[row]->enabled) << "drawn twice";
  EXPECT_EQ(cell("GamesScreenRow1Rank"), "1");
  EXPECT_EQ(cell("GamesScreenRow1Player"), "Bo");
  EXPECT_EQ(cell("GamesScreenRow1Score"), "900");
  EXPECT_EQ(cell("GamesScreenRow4Rank"), "12");
  EXPECT_EQ(cell("GamesScreenRow4Player"), "Ann  (you)");
  EXPECT_EQ(cell("GamesScreenRow4Score"), "300");
  const Image* mine = Screen()->rows[4]->gameObject->GetComponent<Image>();
  const Image* theirs = Screen()->rows[3]->gameObject->GetComponent<Image>();
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(mine->color.b, theirs->color.b) << "the player's own row looks like the others";
}

TEST_F(OnlineGamesTest, AScoreTakesItsRunsRecordingAlongAsBase64) {
  // Signed out: nothing goes, the recording neither.
  std::vector<bool> answers;
  service->ReportProvenScore(312, kBoard, {1, 2, 3}, [&](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(transport->sent.empty());
  SignIn();
  const std::vector<uint8_t> recording = {'T', 'W', 'R', 'C', 0, 0xff, 0x10};
  service->ReportProvenScore(312, kBoard, recording, [&](bool ok) { answers.push_back(ok); });
  ASSERT_EQ(transport->sent.size(), 2u);
  json body = json::parse(transport->sent[1].body);
  // Seven bytes make two full groups of three and one byte over, hence 12 characters ending in
  // "==". The 0 and 0xff bytes show that the recording is handled as binary, not as a string.
  EXPECT_EQ(body, (json{{"leaderboard", kBoard}, {"score", 312}, {"recording", "VFdSQwD/EA=="}}));
  transport->Answer(200, {{"best", 0}, {"improved", false}, {"state", "checking"}});
  // A recording longer than the server takes: the report is dropped, not sent without it.
  service->ReportProvenScore(
      313, kBoard, std::vector<uint8_t>(OnlineGamesService::kMaxRecordingChars / 4 * 3 + 1, 7),
      [&](bool ok) { answers.push_back(ok); });
  // Four base64 characters carry three bytes, so the recording is one byte more than fits: a limit
  // of 8 would hold 6 bytes, and 7 would need 12 characters.
  EXPECT_EQ(transport->sent.size(), 2u);
  Frames(1);
  // The order shows the timing: the signed-out and the oversized report are refused within their
  // calls, while the accepted one, made between them, is answered last, at the frame. A score
  // still being checked counts as success.
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
}

// A phone player's longest run: as many frames as the server's prover replays, each of a length
// the browser measured, and the finger on the slider moving a pixel or more in every one of them.
// Its report must carry its recording: a best run is often a long one.
TEST_F(OnlineGamesTest, TheLongestRunAFingerCanPlayFitsItsReport) {
  replay::Recording run;
  // A fixed seed makes the same run each time with a given standard library, so the size does not
  // vary between runs of the test.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> jitter(16'200, 17'200);  // microseconds
  std::uniform_int_distribution<int> finger(-3, 3);                // pixels a frame
  std::uniform_int_distribution<uint32_t> checksum;
  run.controls.push_back({PlayerInput::Kind::Slider, "Canvas/Slider", 0});
  int pixel = 195;  // the middle of a 390-pixel-wide phone
  const uint32_t frames = replay::ProofLimits{}.maxFrames;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    run.frames.push_back(replay::FrameLengthOfMicroseconds(jitter(random)));
    int step = finger(random);
    // A step of 0 becomes 1, since a resting finger would compress better than the case meant
    // here; the clamp keeps the pixel on the 390-pixel screen.
    pixel = std::clamp(pixel + (step == 0 ? 1 : step), 0, 389);
    replay::Event moved;
    moved.frame = frame;
    moved.kind = replay::EventKind::Slider;
    // Maps pixels to road positions: 0 gives -4.4, 195 gives 0 and 389 about 4.38.
    moved.value = (pixel - 195) / 195.0f * 4.4f;
    run.events.push_back(moved);
    // One checkpoint at the last frame of each full block, but none at the run's final frame. With
    // blocks of 100 they would fall at frames 99, 199 and so on. Random checksums hardly compress,
    // which keeps the size estimate honest.
    if (frame % replay::kCheckpointFrames == replay::kCheckpointFrames - 1 && frame + 1 < frames)
      run.checkpoints.push_back(checksum(random));
  }
  const std::vector<uint8_t> file = replay::Encode(run);
  // The limit counts base64 characters, so the encoded length is compared, about a third more than
  // the bytes.
  EXPECT_LE(EncodeBase64(file).size(), OnlineGamesService::kMaxRecordingChars)
      << file.size() << " bytes compressed";

  SignIn();
  service->ReportProvenScore(9000, kBoard, file, [](bool) {});
  ASSERT_EQ(transport->sent.size(), 2u) << "the report was dropped";
}

TEST_F(OnlineGamesTest, TheLeaderboardScreenSaysWhichScoreIsBeingChecked) {
  SignIn();
  service->ShowLeaderboardUI();
  transport->Answer(200, {{"players", 0}, {"entries", json::array()}});
  transport->Answer(200, {{"rank", nullptr}, {"entries", json::array()}, {"checking", 640}});
  Frames(1);
  // With a null rank there is no "Your rank" row; the checking line stands alone.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"HIGH SCORE", "   No scores yet",
                                              "Your score 640 is being checked"}));
  // A better score being checked beside the listed one: both are said.
  service->ShowLeaderboardUI();
  json ann = {{"rank", 1}, {"player_id", "00000000000000aa"}, {"name", "Ann"}, {"score", 300}};
  transport->Answer(200, {{"players", 1}, {"entries", {ann}}});
  transport->Answer(200, {{"rank", 1}, {"entries", {ann}}, {"checking", 640}});
  Frames(1);
  // Ann is in both replies but is listed once, as the top list already shows her.
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"HIGH SCORE", "   1.  Ann   300  (you)",
                                      "Your score 640 is being checked", "Your rank: 1 of 1"}));
}

TEST_F(OnlineGamesTest, TheAchievementsScreenShowsWhatTheServerHas) {
  SignIn();
  service->ShowAchievementsUI();
  transport->Answer(200, {{"achievements", {{{"achievement", kAchievement}, {"percent", 100}}}}});
  Frames(1);
  // The reply holds only the id; the title "Score 50" comes from the settings given in SetUp.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 of 1 unlocked", "Score 50   UNLOCKED"}));
  service->ShowAchievementsUI();
  transport->Answer(500);
  Frames(1);
  // A failed read still opens a screen, with the message as its only row.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Achievements cannot be read"}));
}

TEST(DeviceSecretTest, MadeOnceForItsOwnerOnlyAndReadAfterwards) {
  testing::TempDir dir;
  std::string secret = LoadOrMakeDeviceSecret(dir.path());
  EXPECT_EQ(secret.size(), 64u);
  struct stat file {};
  ASSERT_EQ(stat((dir.path() / kDeviceSecretFileName).c_str(), &file), 0);
  // The mask drops the file type bits; 0600 lets the owner alone read and write.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(LoadOrMakeDeviceSecret(dir.path()), secret);
  testing::TempDir other;
  EXPECT_NE(LoadOrMakeDeviceSecret(other.path()), secret);
}

TEST(DeviceSecretTest, ASpoiledSecretIsRefusedNamingItsFileAndKept) {
  testing::TempDir dir;
  auto file = dir.path() / kDeviceSecretFileName;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(file) << "not a secret\n";
  try {
    LoadOrMakeDeviceSecret(dir.path());
    // Reached only when nothing was thrown; without it a silent acceptance would pass.
    ADD_FAILURE() << "a spoiled secret was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // Reads the file again to show that the refusal did not replace it with a new secret.
  std::ifstream in(file);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "not a secret");
}

}  // namespace
}  // namespace tw::sdk
