// Runs recorded as they are played and proven by replaying them: played runs are proven at the
// score they reached, and recordings bent in one place are each refused with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "app/autoplay_bot.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/widgets.h"
#include "platform/sdk/stand_in_ad.h"
#include "platform/services.h"
#include "replay/prover.h"
#include "replay/recorded_services.h"
#include "replay/recorder.h"
#include "run/continue_offer.h"
#include "scenes/scenes.h"
#include "tests/achievements/games_test_support.h"

namespace tw::replay {
namespace {

// An ad network that loads at once and plays its ad as the test says, between frames.
class TestAds : public AdNetwork {
 public:
  // The success callback runs inside this call, so the code that asks for initialisation must be
  // ready for the answer before the call returns.
  void Initialize(std::function<void(const AdInitStatus&)> onDone) override { onDone({true}); }
  // Only keeps the callback. The answer comes from CompleteLoads at the start of a later Frame, so
  // a load never completes inside the request that asked for it.
  void LoadRewardedAd(const std::string&, const AdRequest&, AdLoadCallback onLoaded) override {
    loading.push_back(std::move(onLoaded));
  }
  // Each callback is moved out and popped before it runs, because it may ask for another ad and so
  // push to `loading` during the loop. Such a request is answered in this same call. Showing the
  // ad reports it opened at once; the reward and the close are left to WatchTheAd.
  void CompleteLoads() {
    while (!loading.empty()) {
      AdLoadCallback done = std::move(loading.front());
      loading.pop_front();
      done(std::make_shared<sdk::StandInAd>("test ad",
                                            [this](std::shared_ptr<sdk::StandInAd> ad) {
                                              shown = ad;
                                              ad->Opened();
                                            }),
           std::nullopt);
    }
  }
  std::deque<AdLoadCallback> loading;
  std::shared_ptr<sdk::StandInAd> shown;
};

enum class Continue { ByDiamonds, ByAd, None };

// Null when no object has that name. PlayRun presses the result unchecked, so a renamed continue
// button crashes the test there.
Button* ButtonNamed(Engine& engine, const std::string& name) {
  GameObject* o = engine.FindAny(name);
  return o ? o->GetComponent<Button>() : nullptr;
}

// A session of the game with its runs recorded: the bot steers, the test answers the offer.
class RecordedSession {
 public:
  explicit RecordedSession(const content::TileSet& tiles) {
    // The recorder comes first because both wrappers take it, and the services point at the
    // wrappers before a scene loads, so calls the scenes make through `services` pass the
    // recorder. The fixed seed is set before the first scene.
    recorder = std::make_shared<Recorder>(engine, HashOfContent(tiles), PlatformKind::Other,
                                          [this](const Recording& r) { finished.push_back(r); });
    recordedAds = std::make_unique<RecordedAdNetwork>(ads, recorder);
    recordedGames = std::make_unique<RecordedGamesService>(games, recorder);
    services.ads = recordedAds.get();
    services.games = recordedGames.get();
    scenes::RegisterScenes(engine, tiles);
    engine.Seed(11);
    engine.LoadSceneNow(names::kMainMenuScene);
    Frames(3);
  }
  // Runs while all the members still exist: `finished`, which the recorder's callback appends to,
  // is the first of them to be destroyed.
  ~RecordedSession() { recorder->FinishSession(); }

  void Frame() {
    // Loads are answered before the engine's step, so their replies fall between two frames and
    // not in the middle of one.
    ads.CompleteLoads();
    engine.Frame(Engine::kFixedStep);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // One run from the scene's load to its results panel; the ball is steered into obstacles
  // after `rollFrames`, and the first crash is continued as asked.
  void PlayRun(Continue how, int rollFrames) {
    // The scene change is only requested here; the frame after it must pass before the bot and the
    // search for the offer can work on the game scene.
    engine.LoadScene(names::kGameScene);
    Frame();
    app::AutoplayBot bot(engine);
    bot.StartRun();
    auto* offer = engine.FindObjectOfType<Respawn>();
    bool answered = false;
    for (int frame = 0; frame < 20000; ++frame) {
      if (frame == rollFrames) bot.GiveUp("test");
      // `answered` limits the test to one continue: at a later crash, or with Continue::None, the
      // offer is left to bot.Act(), which returns true once the run is over. In the frame that
      // answers the offer the bot does not act.
      if (offer && offer->continueads->activeInHierarchy() && !answered && how != Continue::None) {
        answered = true;
        ButtonNamed(engine, how == Continue::ByAd ? "ContinueAd" : "Continue200")->Press();
        if (how == Continue::ByAd) WatchTheAd();
      } else if (bot.Act()) {
        return;
      }
      Frame();
    }
    FAIL() << "the run did not end";
  }

  // The first frame lets the pressed button show the ad. Reward and close are kept a frame apart,
  // so they reach the game in that order and in different frames. The four frames here do not
  // count towards PlayRun's limit.
  void WatchTheAd() {
    Frame();
    ASSERT_TRUE(ads.shown) << "the ad did not show";
    Frames(2);  // the app is in the background for real: here the frames go on
    ads.shown->EarnReward({"Reward", 1});
    Frame();
    ads.shown->Close();
  }

  MemoryPrefStore store;
  Services services;
  TestAds ads;
  tw::testing::KeptProvenScores games;
  // Declared after the store and services it is built with, so it is also destroyed before them.
  Engine engine{store, services};
  std::shared_ptr<Recorder> recorder;
  std::unique_ptr<RecordedAdNetwork> recordedAds;
  std::unique_ptr<RecordedGamesService> recordedGames;
  std::vector<Recording> finished;
};

// Plays one session for the whole suite and keeps copies of its results, since the session ends
// with SetUpTestSuite. The tests share these, so a test that changes a recording must work on its
// own copy.
class ReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tiles_ = new content::TileSet(content::LoadTileSet(content::DefaultTilesFile()));
    contents_ = new ContentLibrary;
    contents_->Add(*tiles_);
    RecordedSession s(*tiles_);
    s.store.SetInt(keys::kFirstPlay, 1);
    s.store.SetInt(keys::kMoney, 600);
    // The order matters: tests take index 0 as the run continued with diamonds and index 1 as the
    // one continued by the ad.
    s.PlayRun(Continue::ByDiamonds, 600);
    s.PlayRun(Continue::ByAd, 900);
    s.PlayRun(Continue::None, 300);
    s.engine.LoadScene(names::kMainMenuScene);
    s.Frame();
    // All three runs must have finished by this copy; what FinishSession hands over in the
    // session's destructor comes too late for it.
    runs_ = new std::vector<Recording>(s.finished);
    proofs_ = new std::vector<std::pair<long long, std::vector<uint8_t>>>(s.games.proven);
  }
  static void TearDownTestSuite() {
    delete tiles_;
    delete contents_;
    delete runs_;
    delete proofs_;
  }

  static content::TileSet* tiles_;
  static ContentLibrary* contents_;
  static std::vector<Recording>* runs_;
  static std::vector<std::pair<long long, std::vector<uint8_t>>>* proofs_;
};

content::TileSet* ReplayTest::tiles_ = nullptr;
ContentLibrary* ReplayTest::contents_ = nullptr;
std::vector<Recording>* ReplayTest::runs_ = nullptr;
std::vector<std::pair<long long, std::vector<uint8_t>>>* ReplayTest::proofs_ = nullptr;

bool Has(const Recording& r, EventKind kind) {
  for (const Event& e : r.events)
    if (e.kind == kind) return true;
  return false;
}

TEST_F(ReplayTest, PlayedRunsAreProvenAtTheScoresTheyReached) {
  ASSERT_EQ(runs_->size(), 3u);
  for (const Recording& run : *runs_) {
    // Prove takes the encoded bytes, so the file format is tested along with the replay.
    const Proof proof = Prove(Encode(run), *contents_);
    EXPECT_TRUE(proof.proven) << proof.reason;
    EXPECT_EQ(proof.reachedScore, run.score);
    EXPECT_EQ(proof.frames, run.frames.size());
  }
  // Every best score went to the service with the recording of its run so far: each is proven.
  ASSERT_GE(proofs_->size(), 2u);
  for (const auto& [score, file] : *proofs_) {
    const Proof proof = Prove(file, *contents_);
    EXPECT_TRUE(proof.proven) << proof.reason;
    EXPECT_EQ(proof.reachedScore, score);
  }
}

TEST_F(ReplayTest, TheRunsHoldTheirContinuesInputsAndReplies) {
  const Recording& byDiamonds = (*runs_)[0];
  const Recording& byAd = (*runs_)[1];
  EXPECT_TRUE(Has(byDiamonds, EventKind::Button));
  EXPECT_TRUE(Has(byDiamonds, EventKind::Slider));
  for (EventKind kind : {EventKind::AdLoaded, EventKind::AdOpened, EventKind::AdReward,
                         EventKind::AdClosed, EventKind::GamesResult})
    EXPECT_TRUE(Has(byAd, kind)) << static_cast<int>(kind);
  // What the store held as the run began: the diamonds the continue was paid with.
  bool money = false;
  for (const StoredValue& v : byDiamonds.store)
    money |= v.key == keys::kMoney.name && v.intValue >= 200;
  EXPECT_TRUE(money);
}

TEST_F(ReplayTest, EncodingKeepsEveryField) {
  for (const Recording& run : *runs_) EXPECT_EQ(Decode(Encode(run)), run);
}

TEST_F(ReplayTest, RecordingsStayFarUnderTwentyKilobytesAMinute) {
  for (const Recording& run : *runs_) {
    double minutes = 0;
    // Frame lengths are in seconds: 6000 frames of 0.01 s make one minute, which must encode to
    // less than 20480 bytes.
    for (float f : run.frames) minutes += f / 60.0;
    EXPECT_LT(static_cast<double>(Encode(run).size()) / minutes, 20 * 1024.0);
  }
}

// ---- bent recordings

struct Bend {
  const char* name;
  Refusal refusal;
  // Null functions are skipped, so a bend sets only the stage it needs.
  std::function<void(Recording&)> bendRecording;        // before encoding
  std::function<void(std::vector<uint8_t>&)> bendFile;  // after encoding
  std::function<void(ProofLimits&)> limits;
};

// A slider input at least `from` frames in that moved the slider, with the next input right
// in the next frame: moving it by a frame changes where the ball is in that frame.
size_t SliderInputFrom(const Recording& r, uint32_t from) {
  // The bounds leave a neighbour on both sides, and writing `i + 1 < size` keeps an empty list
  // from wrapping round below zero.
  for (size_t i = 1; i + 1 < r.events.size(); ++i) {
    const Event &before = r.events[i - 1], &e = r.events[i], &after = r.events[i + 1];
    // With inputs in frames 149, 150 and 151, moving the middle one on by a frame puts it beside
    // the last, still in order, and leaves frame 150 without its own new value.
    if (e.kind == EventKind::Slider && before.kind == EventKind::Slider &&
        after.kind == EventKind::Slider && e.frame >= from && before.frame + 1 == e.frame &&
        after.frame == e.frame + 1 && before.value != e.value)
      return i;
  }
  // Not an ASSERT, which cannot be used in a function that returns a value.
  ADD_FAILURE() << "no slider input to bend";
  return 0;
}

// Each entry bends one thing in the run continued with diamonds, which must be longer than 120
// frames. The oversized file is one byte past the default limit, while the frame limit is lowered
// to 100 instead of lengthening the run.
const Bend kBends[] = {
    {"ScoreChanged", Refusal::AnotherScore, [](Recording& r) { r.score += 1; }},
    {"OneSliderValueChanged", Refusal::Diverged,
     [](Recording& r) { r.events[SliderInputFrom(r, 100)].value += 0.01f; }},
    {"OneFrameLengthChanged", Refusal::Diverged, [](Recording& r) { r.frames[120] = 0.011f; }},
    {"AnInputMovedByAFrame", Refusal::Diverged,
     [](Recording& r) { r.events[SliderInputFrom(r, 100)].frame += 1; }},
    {"AnotherContentsHash", Refusal::UnknownContent, [](Recording& r) { r.contentHash ^= 1; }},
    {"AnotherEngineVersion", Refusal::UnsupportedVersion,
     [](Recording& r) { r.versions.engine += 1; }},
    {"APowerUpLongerThanUpgradesGive", Refusal::Damaged,
     [](Recording& r) {
       auto it = std::find_if(r.store.begin(), r.store.end(),
                              [](const StoredValue& v) { return v.key == keys::kMultiplier.name; });
       // The run may hold no such value, so one is added first. Inserting can invalidate the old
       // iterator, hence the one it returns is used.
       if (it == r.store.end()) it = r.store.insert(it, {keys::kMultiplier.name, true});
       it->floatValue = 1000;
     }},
    {"Truncated", Refusal::Damaged, nullptr,
     [](std::vector<uint8_t>& file) { file.resize(file.size() / 2); }},
    {"NotARecording", Refusal::Damaged, nullptr, [](std::vector<uint8_t>& file) { file[0] = 'X'; }},
    {"Oversized", Refusal::OverLimit, nullptr,
     [](std::vector<uint8_t>& file) { file.resize(SizeLimits{}.maxFileBytes + 1, 0); }},
    {"MoreFramesThanTheLimit", Refusal::OverLimit, nullptr, nullptr,
     [](ProofLimits& limits) { limits.maxFrames = 100; }},
};

// Inherits SetUpTestSuite, which runs once per suite, so this suite plays the three runs again for
// itself.
class BentRecordingTest : public ReplayTest, public ::testing::WithParamInterface<Bend> {};

TEST_P(BentRecordingTest, IsRefusedWithItsReason) {
  const Bend& bend = GetParam();
  // A copy, as the other bends start from the same run.
  Recording run = (*runs_)[0];
  if (bend.bendRecording) bend.bendRecording(run);
  std::vector<uint8_t> file = Encode(run);
  if (bend.bendFile) bend.bendFile(file);
  ProofLimits limits;
  if (bend.limits) bend.limits(limits);
  const Proof proof = Prove(file, *contents_, limits);
  EXPECT_FALSE(proof.proven);
  // Fatal, because the refusal is dereferenced next.
  ASSERT_TRUE(proof.refusal);
  // Names are compared as text, so a mismatch prints readable reasons.
  EXPECT_EQ(RefusalName(*proof.refusal), std::string(RefusalName(bend.refusal))) << proof.reason;
  EXPECT_FALSE(proof.reason.empty());
}

// The bend's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bends, BentRecordingTest, ::testing::ValuesIn(kBends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLengthTest, WholeMicrosecondsTakeTheShortForm) {
  EXPECT_EQ(WholeMicroseconds(0.01f), 10000u);
  // 0.0123456 s is 12345.6 microseconds and rounds to 12346. Below, 0.0100001234 s is 10000.1234
  // microseconds, a difference a float can still hold, so there is no whole count to return.
  EXPECT_EQ(WholeMicroseconds(RoundToMicroseconds(0.0123456f)), 12346u);
  EXPECT_FALSE(WholeMicroseconds(0.0100001234f).has_value());
}

}  // namespace
}  // namespace tw::replay
