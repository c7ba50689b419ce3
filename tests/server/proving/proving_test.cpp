// A proving games server over each store: a score comes with its run's recording, waits as
// "checking" (shown to nobody's rank) until a worker has replayed the run, and is listed only
// when the replay reaches it. A recording the server cannot replay is refused at once; one that
// replays to something else is refused by the worker, logged once, and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "achievements/gpgs_ids.h"
#include "platform/base64.h"
#include "replay/recording.h"
#include "server/proving/open_proving.h"
#include "server/proving/proof_intake.h"
#include "server/proving/proof_worker.h"
#include "tests/server/proving/recorded_runs.h"
#include "tests/server/test_server.h"

namespace tw::server::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const std::string kBoard = GPGSIds::leaderboard_tarnwick__high_score;
// Long enough that a job taken in a test is not claimed by the next take by surprise.
constexpr auto kAbandonedAfter = 300ms;

class ProvingTest : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { run_ = new RecordedScore(PlayRecordedRun(3, 400)); }
  static void TearDownTestSuite() { delete run_; }

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tw-proving-test-" + std::to_string(::getpid()) + "-" + GetParam());
    store_ = MakeEmptyStore(GetParam(), folder_);
    if (!store_) GTEST_SKIP() << "no test Redis runs (TW_TEST_REDIS is not set)";
    rules_ = LoadProvingRules({});
    queue_ = OpenQueue();
    intake_ = std::make_unique<ProofIntake>(*store_, *queue_, rules_);
    worker_ = std::make_unique<ProofWorker>(*store_, *queue_, rules_);
    server_ = std::make_unique<TestServer>(*store_, ApiLimits{}, intake_.get());
    player_ = server_->SignIn(Secret(1));
  }
  void TearDown() override {
    server_.reset();
    worker_.reset();
    intake_.reset();
    queue_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Another queue on the same store: the queue of a restarted server, or of another worker.
  std::unique_ptr<ProofQueue> OpenQueue() {
    StoreOptions options;
    options.dataDir = folder_.string();
    if (GetParam() == "redis") options.redis = std::string("unix:") + std::getenv("TW_TEST_REDIS");
    return OpenProofQueue(options, kAbandonedAfter);
  }

  Reply Report(long long score, const std::vector<uint8_t>& recording) {
    json body = {{"leaderboard", kBoard}, {"score", score}};
    if (!recording.empty()) body["recording"] = EncodeBase64(recording);
    return server_->Post("/v1/scores", body.dump(), player_["token"]);
  }
  json Around() {
    return server_
        ->Get("/v1/leaderboards/" + kBoard + "/around/" + player_["player_id"].get<std::string>())
        .body;
  }
  json TopEntries() { return server_->Get("/v1/leaderboards/" + kBoard).body["entries"]; }
  // The log's lines holding `part`, from line `from` on.
  std::vector<std::string> LinesWith(const std::string& part, size_t from = 0) {
    std::vector<std::string> lines, all = server_->LogLines();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].find(part) != std::string::npos) lines.push_back(all[i]);
    return lines;
  }
  // Nothing listed, nothing being checked, nothing queued.
  void ExpectNothingKept() {
    EXPECT_TRUE(TopEntries().empty());
    EXPECT_TRUE(Around()["checking"].is_null());
    EXPECT_EQ(queue_->Waiting(), 0);
  }

  static inline RecordedScore* run_ = nullptr;
  std::filesystem::path folder_;
  std::unique_ptr<GamesStore> store_;
  ProvingRules rules_;
  std::unique_ptr<ProofQueue> queue_;
  std::unique_ptr<ProofIntake> intake_;
  std::unique_ptr<ProofWorker> worker_;
  std::unique_ptr<TestServer> server_;
  json player_;
};

TEST_P(ProvingTest, AScoreIsBeingCheckedUntilItsRunIsProvedThenRanks) {
  Reply reply = Report(run_->score, run_->recording);
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  EXPECT_EQ(reply.body["state"], "checking");
  EXPECT_EQ(reply.body["improved"], false);
  // Being checked: marked for the player, ranked nowhere.
  EXPECT_TRUE(TopEntries().empty());
  EXPECT_EQ(Around()["checking"], run_->score);
  EXPECT_TRUE(Around()["rank"].is_null());

  ASSERT_TRUE(worker_->ProveNext(5s));
  json top = TopEntries();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["score"], run_->score);
  EXPECT_EQ(top[0]["player_id"], player_["player_id"]);
  EXPECT_TRUE(Around()["checking"].is_null());
  EXPECT_EQ(LinesWith("proved the run of " + std::to_string(run_->score)).size(), 1u);

  // The same score again is no better than the best: listed as it stands, nothing to prove.
  reply = Report(run_->score, run_->recording);
  EXPECT_EQ(reply.body["state"], "listed");
  EXPECT_EQ(reply.body["best"], run_->score);
  EXPECT_EQ(queue_->Waiting(), 0);
  EXPECT_FALSE(worker_->ProveNext(0ms));
}

// ---- refused at once: the server cannot replay it, or it claims another score

struct AtOnce {
  const char* name;
  int status;
  const char* code;
  std::function<void(replay::Recording&)> bendRun;
  std::function<void(std::vector<uint8_t>&)> bendFile;
  long long scoreOffset = 0;  // reported beside the recording's own
  uint32_t maxFrames = 200'000;
};

const AtOnce kAtOnce[] = {
    {"NoRecording", 400, "recording_required", nullptr,
     [](std::vector<uint8_t>& file) { file.clear(); }},
    {"AnotherRulesVersion", 400, "unsupported_version",
     [](replay::Recording& r) { r.versions.rules += 1; }},
    {"AnotherEngineVersion", 400, "unsupported_version",
     [](replay::Recording& r) { r.versions.engine += 1; }},
    {"UnknownContent", 400, "unknown_content", [](replay::Recording& r) { r.contentHash ^= 1; }},
    {"AnotherScoreReported", 400, "bad_recording", nullptr, nullptr, 5},
    {"Truncated", 400, "bad_recording", nullptr,
     [](std::vector<uint8_t>& file) { file.resize(file.size() - 40); }},
    {"OverTheFrameLimit", 413, "too_large", nullptr, nullptr, 0, 100},
};

TEST_P(ProvingTest, RecordingsTheServerCannotReplayAreRefusedAtOnceAndKeepNothing) {
  for (const AtOnce& c : kAtOnce) {
    SCOPED_TRACE(c.name);
    replay::Recording run = replay::Decode(run_->recording);
    if (c.bendRun) c.bendRun(run);
    std::vector<uint8_t> file = replay::Encode(run);
    if (c.bendFile) c.bendFile(file);
    rules_.limits.maxFrames = c.maxFrames;
    Reply reply = Report(run_->score + c.scoreOffset, file);
    EXPECT_EQ(reply.status, c.status) << reply.body.dump();
    EXPECT_EQ(reply.body["error"], c.code) << reply.body.dump();
    ExpectNothingKept();
  }
}

// ---- refused by the worker: the replay does not reach the score

struct OnReplay {
  const char* name;
  const char* reason;
  std::function<void(replay::Recording&)> bendRun;
};

const OnReplay kOnReplay[] = {
    {"ClaimedScoreRaised", "another score", [](replay::Recording& r) { r.score += 1000; }},
    {"SliderValueChanged", "diverged",
     [](replay::Recording& r) {
       for (replay::Event& e : r.events)
         if (e.kind == replay::EventKind::Slider && e.frame > 100) {
           e.value = -e.value + 0.5f;
           break;
         }
     }},
    {"FrameLengthChanged", "diverged", [](replay::Recording& r) { r.frames[60] = 0.05f; }},
    // A stored key that is none of the game's, named to forge a line of the log.
    {"ForgedLogLine", "damaged",
     [](replay::Recording& r) {
       r.store.push_back({"x\nproved the run of 999999", false, 1});
     }},
};

TEST_P(ProvingTest, ARunThatReplaysToSomethingElseIsRefusedLoggedOnceAndKeepsNothing) {
  for (const OnReplay& c : kOnReplay) {
    SCOPED_TRACE(c.name);
    const size_t logged = server_->LogLines().size();
    replay::Recording run = replay::Decode(run_->recording);
    c.bendRun(run);
    Reply reply = Report(run.score, replay::Encode(run));
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["state"], "checking");
    ASSERT_TRUE(worker_->ProveNext(5s));
    ExpectNothingKept();
    auto refused = LinesWith("refused the run of " + std::to_string(run.score), logged);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(std::string("(") + c.reason + ")"), std::string::npos) << refused[0];
    EXPECT_EQ(refused[0].find('\n'), std::string::npos) << refused[0];
  }
}

// ---- the queue

TEST_P(ProvingTest, AJobAWorkerTookAndNeverSettledIsProvedByTheNext) {
  ASSERT_EQ(Report(run_->score, run_->recording).status, 200);
  // A worker takes the job and dies with it.
  ASSERT_TRUE(queue_->Take(1s));
  queue_ = OpenQueue();
  worker_ = std::make_unique<ProofWorker>(*store_, *queue_, rules_);
  std::this_thread::sleep_for(kAbandonedAfter + 100ms);
  ASSERT_TRUE(worker_->ProveNext(2s));
  ASSERT_EQ(TopEntries().size(), 1u);
  EXPECT_EQ(queue_->Waiting(), 0);
}

TEST_P(ProvingTest, AJobHandedOutTooOftenIsRefusedNotProvedForEver) {
  rules_.maxDeliveries = 1;
  ASSERT_EQ(Report(run_->score, run_->recording).status, 200);
  ASSERT_TRUE(queue_->Take(1s));  // its replay took the worker down
  queue_ = OpenQueue();
  worker_ = std::make_unique<ProofWorker>(*store_, *queue_, rules_);
  std::this_thread::sleep_for(kAbandonedAfter + 100ms);
  ASSERT_TRUE(worker_->ProveNext(2s));
  ExpectNothingKept();
  auto refused = LinesWith("refused the run of");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("(over a limit): its check was begun 1 times"), std::string::npos)
      << refused[0];
}

TEST_P(ProvingTest, AFullQueueRefusesForNowAndKeepsNothing) {
  rules_.maxWaiting = 0;
  Reply reply = Report(run_->score, run_->recording);
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body["error"], "busy");
  ExpectNothingKept();
}

TEST_P(ProvingTest, TheWorkerThreadProvesWhatComesIn) {
  worker_->Start();
  ASSERT_EQ(Report(run_->score, run_->recording).status, 200);
  for (int i = 0; i < 200 && TopEntries().empty(); ++i) std::this_thread::sleep_for(50ms);
  worker_->Stop();
  EXPECT_EQ(TopEntries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ProvingTest, ::testing::ValuesIn(StoreKinds()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tw::server::testing
