/*
 * Replays a recorded run and judges whether it ends on the score the recording claims. Prove
 * decodes the bytes, applies the limits, finds the content by its hash and hands over to PlayRun,
 * which builds an engine on the replay's own store and services. The Replay observer puts the
 * recorded start state in while the run's scene is built, so it has to be set before that scene
 * loads. Events then go in between frames and checksums are compared on the way. A failed check
 * throws through Refuse, and Prove turns that into the Proof it returns.
 */
#include "replay/prover.h"

#include <cmath>
#include <new>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/reflect.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/services.h"
#include "replay/checksum.h"
#include "replay/controls.h"
#include "replay/recorder.h"
#include "replay/replay_services.h"
#include "run/track.h"
#include "scenes/economy_panels.h"
#include "scenes/scenes.h"

namespace tw::replay {

namespace {

using Clock = std::chrono::steady_clock;

// Ends the replay from however deep it is called: Prove catches the exception and copies its
// refusal and text into the proof.
[[noreturn]] void Refuse(Refusal refusal, const std::string& why) {
  throw RecordingError(refusal, why);
}

// The replay's store: set to the recorded values as the run's scene is built.
class ReplayStore : public MemoryPrefStore {
 public:
  // Only the game's keys, each with its own type.
  void Reset(const std::vector<StoredValue>& stored) {
    // Starting from empty drops whatever the main menu wrote while it loaded, and leaves a key the
    // recording lacks unset.
    Clear();
    for (const StoredValue& v : stored) {
      auto known = keys::Catalogue().find(v.key);
      if (known == keys::Catalogue().end())
        Refuse(Refusal::Damaged, "stored \"" + v.key + "\" is no key of the game");
      if ((known->second == keys::KeyType::Float) != v.isFloat)
        Refuse(Refusal::Damaged, "stored \"" + v.key + "\" has the other type");
      // A NaN has to be stopped here: the > in CheckReachable is false for it and would let it by.
      if (v.isFloat && !std::isfinite(v.floatValue))
        Refuse(Refusal::Damaged, "stored \"" + v.key + "\" is no number");
      if (v.isFloat)
        SetFloat(v.key, v.floatValue);
      else
        SetInt(v.key, v.intValue);
    }
  }
};

class Silence : public LogSink {
 public:
  void Write(bool, const std::string&) override {}
};

// Values the game can reach by playing: a power-up lasts at most what its upgrades give.
void CheckReachable(const ReplayStore& store) {
  const std::pair<FloatKey, int> durations[] = {{keys::kMagnet, scenes::kMaxMagnetSeconds},
                                                {keys::kMultiplier, scenes::kMaxMultiplierSeconds},
                                                {keys::kBoost, scenes::kMaxBoostSeconds}};
  // Only the upper end is checked, and a duration equal to its limit passes.
  for (const auto& [key, most] : durations)
    if (store.GetFloat(key) > static_cast<float>(most))
      Refuse(Refusal::Damaged, std::string("stored \"") + key.name + "\" lasts " +
                                   FormatValue(store.GetFloat(key)) + " s, longer than the " +
                                   std::to_string(most) + " s upgrades reach");
}

// The fields of the objects kept across loads, put back on the replay's kept objects.
void RestoreKept(Engine& engine, const std::vector<KeptField>& kept) {
  // Taken before any field is restored, since the setters in the loop can overwrite the object
  // `chance` points at. The restored probabilities are held to these values after the loop.
  const DoubleChanceSingleton* chance = DoubleChanceSingleton::instance;
  const int normal = chance ? chance->NormalProbability : 0;
  const int doubled = chance ? chance->DoubledProbability : 0;
  for (const KeptField& f : kept) {
    const TypeInfo* info = TypeRegistry::Get().ByName(f.type);
    // A type or field that is not registered, or has no setter, is passed over; within this loop
    // only a value its setter rejects refuses the recording.
    if (!info) continue;
    auto field = info->fields.find(f.field);
    if (field == info->fields.end() || !field->second.set) continue;
    Component* c = engine.FindComponentByType(info->type, true);
    if (!c) continue;  // kept by an outside service of the recorded session (its screens)
    if (auto error = field->second.set(*c, f.value))
      Refuse(Refusal::Damaged, "kept " + f.type + "." + f.field + ": " + *error);
  }
  // The power-up chance is one of the holder's two, as only the game sets it.
  if (chance && (chance->NormalProbability != normal || chance->DoubledProbability != doubled ||
                 (chance->PowerUpProbability != normal && chance->PowerUpProbability != doubled)))
    Refuse(Refusal::Damaged, "the kept power-up chance is none the game gives");
}

// Watches the replayed engine: the run's start state goes in as its scene is built, the score
// is read as it is left.
class Replay : public EngineObserver {
 public:
  Replay(const Recording& rec, ReplayStore& store, ReplayGamesService& games)
      : rec_(rec), store_(store), games_(games) {}

  void SceneLeaving(const std::string& name) override {
    // Only the first departure from the run counts. When it happens inside Frame, PlayRun has not
    // yet raised frames_, so leaving during the fifth frame stores 4.
    if (started_ && name == names::kGameScene && !leftAt_) {
      leftAt_ = frames_;
      scoreAtLeaving_ = CurrentRunScore(Engine::Current());
    }
  }
  void SceneBuilding(const std::string& name) override {
    // A second build of the run's scene must not put the start state back, as that would wipe what
    // the replayed run has stored since.
    if (name != names::kGameScene || started_) return;
    started_ = true;
    Engine& engine = Engine::Current();
    store_.Reset(rec_.store);
    CheckReachable(store_);
    // This comes after the main menu has loaded, so numbers the menu drew do not shift the run's
    // random sequence.
    engine.RestoreRandom(rec_.seed, rec_.draws);
    engine.SetClock(rec_.clock);
    RestoreKept(engine, rec_.kept);
    games_.BeginRun(rec_.signedIn);
  }

  // PlayRun raises frames_ after each frame and reads the two optionals, which stay empty until
  // the run's scene is left.
  bool started_ = false;
  uint32_t frames_ = 0;
  std::optional<uint32_t> leftAt_;
  std::optional<int> scoreAtLeaving_;

 private:
  const Recording& rec_;
  ReplayStore& store_;
  ReplayGamesService& games_;
};

// `services` points at the members beside it, so a copy would still refer to the first object's
// device, ads and games; PlayRun builds it in place.
struct ReplayServices {
  explicit ReplayServices(PlatformKind platform) : device(platform) {
    services.device = &device;
    services.ads = &ads;
    services.games = &games;
  }
  ReplayDevice device;
  ReplayAdNetwork ads;
  ReplayGamesService games;
  Services services;
};

// Returns why the input could not be given, or nothing when it was. Back is handled before the
// lookup because it needs no control.
std::optional<std::string> ApplyInput(Engine& engine, ControlFinder& controls, const Event& e) {
  if (e.kind == EventKind::Back) {
    engine.PressBack();
    return std::nullopt;
  }
  Widget* w = controls.Find(e.control);
  if (!w) return "no control is at the recorded input's place";
  switch (e.kind) {
    case EventKind::Slider:
      static_cast<Slider*>(w)->SetValueFromInput(e.value);
      break;
    case EventKind::Button:
      static_cast<Button*>(w)->Press();
      break;
    case EventKind::Toggle:
      static_cast<Toggle*>(w)->SetFromInput(e.flag);
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ApplyEvent(Engine& engine, ReplayServices& s, ControlFinder& controls,
                                      const Event& e) {
  switch (e.kind) {
    case EventKind::Slider:
    case EventKind::Button:
    case EventKind::Toggle:
    case EventKind::Back:
      return ApplyInput(engine, controls, e);
    case EventKind::SignedIn:
    case EventKind::GamesResult:
      return s.games.Reply(e);
    default:
      // Every kind not listed above is taken as a reply of the ad network.
      return s.ads.Reply(e);
  }
}

// Needs only the decoded recording, so an overlong run is turned away before an engine is built. A
// count equal to its limit passes: with the default, 200,000 frames are accepted and 200,001 are
// not.
void CheckLimitsBefore(const Recording& rec, const ProofLimits& limits) {
  if (rec.frames.size() > limits.maxFrames)
    Refuse(Refusal::OverLimit, "the run has " + std::to_string(rec.frames.size()) +
                                   " frames, more than " + std::to_string(limits.maxFrames));
  if (rec.draws > limits.maxDraws)
    Refuse(Refusal::OverLimit, "the run starts after " + std::to_string(rec.draws) +
                                   " random draws, more than " + std::to_string(limits.maxDraws));
}

// Plays the recorded frames; returns the score the replay reached.
int PlayRun(const Recording& rec, const content::TileSet& tiles, const ProofLimits& limits,
            Proof& proof) {
  const auto begin = Clock::now();
  // The engine is built on the store and the services, so both are declared before it and
  // destroyed after it.
  ReplayStore store;
  ReplayServices services(rec.platform);
  Engine engine(store, services.services);
  scenes::RegisterScenes(engine, tiles);
  Replay replay(rec, store, services.games);
  engine.SetObserver(&replay);
  // The kept objects come from the main menu, as in a session; the run's scene follows.
  engine.LoadSceneNow(names::kMainMenuScene);
  // SceneBuilding runs during this load and restores the recorded start state.
  engine.LoadSceneNow(names::kGameScene);

  ControlFinder controls(engine, rec.controls);
  RunChecksum checksum;
  size_t next = 0;
  // An event's frame is the number of frames already begun when it was recorded, so events marked
  // 0 go in before the first frame. `next` carries over between calls and stops at the first event
  // of another frame, which relies on the events being in frame order. With frames 0, 0 and 3, the
  // first call applies two events, the next two calls none and the fourth the last.
  auto applyEventsBefore = [&](uint32_t frame) {
    for (; next < rec.events.size() && rec.events[next].frame == frame; ++next)
      if (auto error = ApplyEvent(engine, services, controls, rec.events[next]))
        Refuse(Refusal::Diverged, "before frame " + std::to_string(frame + 1) + ": " + *error);
  };
  for (uint32_t f = 0; f < rec.frames.size(); ++f) {
    applyEventsBefore(f);
    // Leaving during the last recorded frame is fine, as the loop then ends. Reaching this point
    // with the run left means recorded frames remain that it can no longer play.
    if (replay.leftAt_)
      Refuse(Refusal::Diverged, "the replay left the run after frame " +
                                    std::to_string(*replay.leftAt_) + " of " +
                                    std::to_string(rec.frames.size()));
    engine.Frame(rec.frames[f]);
    // Kept up to date in the proof as well, so a refusal partway still tells how many frames were
    // replayed.
    replay.frames_ = proof.frames = f + 1;
    const uint32_t done = f + 1;
    checksum.AddFrame(engine);
    // Checkpoint number n is due after n * kCheckpointFrames frames and sits at index n - 1. The
    // size test is needed because the recorder drops a checkpoint on the last frame: a run of
    // exactly two intervals stores one, and nothing is compared at its end.
    if (done % kCheckpointFrames == 0 && done / kCheckpointFrames <= rec.checkpoints.size() &&
        checksum.value() != rec.checkpoints[done / kCheckpointFrames - 1])
      Refuse(Refusal::Diverged,
             "the replay left the recorded run by frame " + std::to_string(done));
    // Time and object count are looked at after frames 64, 128 and so on, so a limit passed in
    // frame 65 is noticed at 128. The time includes loading the scenes.
    if (done % 64 == 0) {
      if (std::chrono::duration<double>(Clock::now() - begin).count() > limits.maxSeconds)
        Refuse(Refusal::OverLimit, "the replay took more than " + FormatValue(limits.maxSeconds) +
                                       " s by frame " + std::to_string(done));
      if (engine.objectCount() > limits.maxObjects)
        Refuse(Refusal::OverLimit,
               "the replay holds more than " + std::to_string(limits.maxObjects) + " objects");
    }
  }
  // Inputs and replies that came after the last frame carry the frame count itself, which the loop
  // never reaches.
  applyEventsBefore(static_cast<uint32_t>(rec.frames.size()));
  engine.SetObserver(nullptr);
  // The score is taken from where the recorder took it: the reported one, else the one read as the
  // scene was left, else the one of a run still going on when the session ended.
  if (rec.reported) {
    if (!services.games.reportedScore())
      Refuse(Refusal::AnotherScore,
             "the replay reported no score; the recording claims " + std::to_string(rec.score));
    return static_cast<int>(*services.games.reportedScore());
  }
  if (replay.scoreAtLeaving_) return *replay.scoreAtLeaving_;
  return CurrentRunScore(engine).value_or(0);
}

}  // namespace

// Hashes the saved form, so tile sets that save to the same text share one hash.
uint64_t HashOfContent(const content::TileSet& tiles) {
  return ContentHash(content::SaveTileSet(tiles));
}

uint64_t ContentLibrary::Add(content::TileSet tiles) {
  const uint64_t hash = HashOfContent(tiles);
  // emplace keeps an entry already there, so adding the same content twice leaves the first copy
  // and pointers to it untouched.
  byHash_.emplace(hash, std::move(tiles));
  return hash;
}

// The pointer belongs to the library and stays valid as more content is added, since map entries
// do not move.
const content::TileSet* ContentLibrary::Find(uint64_t hash) const {
  auto it = byHash_.find(hash);
  return it == byHash_.end() ? nullptr : &it->second;
}

Proof Prove(std::span<const uint8_t> file, const ContentLibrary& contents,
            const ProofLimits& limits) {
  Proof proof;
  Silence silence;
  // Declared after `silence`, so the scope ends before the sink it points at is destroyed.
  log::ThreadSinkScope quiet(&silence);
  try {
    const Recording rec = Decode(file, limits.size);
    // Set before the other checks so that later refusals carry the claim too; if Decode throws, it
    // stays 0.
    proof.claimedScore = rec.score;
    CheckLimitsBefore(rec, limits);
    const content::TileSet* tiles = contents.Find(rec.contentHash);
    if (!tiles) {
      // Sixteen hex digits and the terminator; a hash of 255 is written as 00000000000000ff.
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(rec.contentHash));
      Refuse(Refusal::UnknownContent, std::string("no content here has the hash ") + hash);
    }
    const int reached = PlayRun(rec, *tiles, limits, proof);
    // Stored before the comparison, so a proof refused for another score shows both numbers.
    proof.reachedScore = reached;
    if (reached != rec.score)
      Refuse(Refusal::AnotherScore, "the replay reached " + std::to_string(reached) +
                                        "; the recording claims " + std::to_string(rec.score));
    proof.proven = true;
  } catch (const RecordingError& e) {
    proof.refusal = e.refusal;
    proof.reason = e.what();
  } catch (const std::bad_alloc&) {
    // bad_alloc is a std::exception too, so this handler has to stay above the general one, or
    // running out of memory would be reported as Damaged.
    proof.refusal = Refusal::OverLimit;
    proof.reason = "the replay ran out of the memory it may use";
  } catch (const std::exception& e) {
    // The game threw on what the recording fed it: no run of a real session does that.
    proof.refusal = Refusal::Damaged;
    proof.reason = std::string("the replay stopped: ") + e.what();
  }
  return proof;
}

}  // namespace tw::replay
