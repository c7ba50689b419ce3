#include "replay/recorder.h"

#include <zlib.h>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/engine/reflect.h"
#include "platform/prefs.h"
#include "replay/checksum.h"
#include "run/mechanics.h"

namespace tw::replay {

namespace {

std::vector<StoredValue> StoreOf(const PrefStore& store) {
  std::vector<StoredValue> values;
  for (const auto& [key, type] : keys::Catalogue()) {
    if (!store.HasKey(key)) continue;
    StoredValue v{key, type == keys::KeyType::Float};
    if (v.isFloat)
      v.floatValue = store.GetFloat(key);
    else
      v.intValue = store.GetInt(key);
    values.push_back(std::move(v));
  }
  return values;
}

// The number and bool fields of every reflected component of the objects still there (the
// ones kept across loads, when called as a scene is built).
std::vector<KeptField> KeptFieldsOf(const Engine& engine) {
  std::vector<KeptField> fields;
  for (const auto& o : engine.objects())
    for (const auto& c : o->components()) {
      const TypeInfo* info = TypeRegistry::Get().ByType(c->Type());
      if (!info) continue;
      for (const auto& [name, field] : info->fields)
        if (field.set && !field.getElement) fields.push_back({info->name, name, field.get(*c)});
    }
  return fields;
}

// The last frame never has a checksum: a run can end in the middle of it.
void TrimCheckpoints(Recording& r) {
  const size_t frames = r.frames.size();
  const size_t keep = frames == 0 ? 0 : (frames - 1) / kCheckpointFrames;
  if (r.checkpoints.size() > keep) r.checkpoints.resize(keep);
}

}  // namespace

std::optional<int> CurrentRunScore(const Engine& engine) {
  if (engine.sceneName() != names::kGameScene) return std::nullopt;
  const auto* controller = engine.FindObjectOfType<mechanics>();
  if (!controller) return std::nullopt;
  return FinalScore(controller->Scr);
}

uint64_t ContentHash(const std::string& canonical) {
  const auto* bytes = reinterpret_cast<const Bytef*>(canonical.data());
  const auto size = static_cast<uInt>(canonical.size());
  const uint64_t crc = crc32(crc32(0L, Z_NULL, 0), bytes, size);
  const uint64_t adler = adler32(adler32(0L, Z_NULL, 0), bytes, size);
  return crc << 32 | adler;
}

Recorder::Recorder(Engine& engine, uint64_t contentHash, PlatformKind platform, Finished onFinished)
    : Recorder(
          engine, [contentHash] { return contentHash; }, platform, std::move(onFinished)) {}

Recorder::Recorder(Engine& engine, ContentHashSource contentHash, PlatformKind platform,
                   Finished onFinished)
    : engine_(engine),
      contentHashSource_(std::move(contentHash)),
      platform_(platform),
      onFinished_(std::move(onFinished)),
      controls_(engine) {
  engine_.SetObserver(this);
}

Recorder::~Recorder() {
  if (!detached_) engine_.SetObserver(nullptr);
}

uint64_t Recorder::ContentHashOnce() {
  if (!contentHash_) contentHash_ = contentHashSource_();
  return *contentHash_;
}

uint32_t Recorder::framesSoFar() const {
  return static_cast<uint32_t>(run_->recording.frames.size());
}

void Recorder::SceneLeaving(const std::string& name) {
  // The score is read while the run's objects are still there; the run ends with this frame.
  if (run_) scoreAtLeaving_ = CurrentRunScore(engine_);
}

void Recorder::SceneBuilding(const std::string& name) {
  if (run_) Finish(scoreAtLeaving_.value_or(0), false);
  scoreAtLeaving_.reset();
  if (name == names::kGameScene) Begin();
}

void Recorder::Begin() {
  Run run;
  Recording& r = run.recording;
  r.contentHash = ContentHashOnce();
  r.platform = platform_;
  r.seed = engine_.randomSeed();
  r.draws = engine_.randomDraws();
  r.clock = engine_.clock();
  r.signedIn = signedIn_;
  r.store = StoreOf(engine_.prefs());
  r.kept = KeptFieldsOf(engine_);
  run.firstRequest = nextRequest_;
  run_ = std::move(run);
  ++runNumber_;
}

void Recorder::Finish(int score, bool reported) {
  Recording& r = run_->recording;
  r.score = score;
  r.reported = reported;
  TrimCheckpoints(r);
  Recording done = std::move(r);
  run_.reset();
  if (onFinished_) onFinished_(done);
}

// The recording so far goes with the report; the run goes on (a crash that is continued
// reports a best score, and the run's end may report a better one).
std::optional<std::vector<uint8_t>> Recorder::ScoreReported(int score) {
  if (!run_) return std::nullopt;
  Recording sofar = run_->recording;
  sofar.score = score;
  sofar.reported = true;
  TrimCheckpoints(sofar);
  return Encode(sofar);
}

void Recorder::FinishSession() {
  if (detached_) return;
  if (run_) Finish(CurrentRunScore(engine_).value_or(0), false);
  engine_.SetObserver(nullptr);
  detached_ = true;
}

void Recorder::FrameStarting(float dt) {
  RefreshSignIn();
  std::vector<Waiting> due;
  due.swap(waiting_);
  for (Waiting& w : due) {
    // A reply that arrived in the run before this one reaches the game, but is not this run's.
    if (w.reply && w.run == runNumber_) Record(std::move(*w.reply));
    if (w.call) w.call();
  }
  if (run_) run_->recording.frames.push_back(dt);
}

void Recorder::FrameEnded() {
  if (!run_) return;
  Recording& r = run_->recording;
  // The frame in which the run's scene was built is not the run's.
  if (r.frames.empty()) return;
  run_->checksum.AddFrame(engine_);
  if (r.frames.size() % kCheckpointFrames == 0) r.checkpoints.push_back(run_->checksum.value());
}

void Recorder::PlayerInputGiven(const PlayerInput& input) {
  if (!run_ || engine_.inFrame()) return;
  Event e;
  switch (input.kind) {
    case PlayerInput::Kind::Slider:
      e.kind = EventKind::Slider;
      e.value = input.value;
      break;
    case PlayerInput::Kind::Button:
      e.kind = EventKind::Button;
      break;
    case PlayerInput::Kind::Toggle:
      e.kind = EventKind::Toggle;
      e.flag = input.on;
      break;
    case PlayerInput::Kind::Back:
      e.kind = EventKind::Back;
      break;
  }
  if (input.widget) {
    if (OnServiceScreen(*input.widget)) return;
    e.control = controls_.IndexOf(*input.widget, input.kind, run_->recording.controls);
  }
  Record(std::move(e));
}

void Recorder::Record(Event e) {
  if (!run_) return;
  e.frame = framesSoFar();
  run_->recording.events.push_back(std::move(e));
}

void Recorder::Deliver(Event reply, std::function<void()> call) {
  if (detached_) {
    if (call) call();
    return;
  }
  if (engine_.inFrame()) {
    waiting_.push_back({std::move(reply), runNumber_, std::move(call)});
    return;
  }
  RefreshSignIn();
  Record(std::move(reply));
  if (call) call();
}

void Recorder::GamesReplied(uint32_t request, bool success, std::function<void()> call) {
  Event e;
  e.kind = EventKind::GamesResult;
  e.flag = success;
  if (detached_ || !run_ || request < run_->firstRequest) {
    // Asked before the run began: the reply is not the run's. It still reaches the game
    // between frames, as every reply does.
    if (!detached_ && engine_.inFrame()) {
      waiting_.push_back({std::nullopt, runNumber_, std::move(call)});
    } else if (call) {
      call();
    }
    return;
  }
  e.request = request - run_->firstRequest;
  Deliver(std::move(e), std::move(call));
}

void Recorder::SetSignInSource(std::function<bool()> source) {
  signInSource_ = std::move(source);
  signedIn_ = signInSource_ && signInSource_();
}

void Recorder::RefreshSignIn() {
  if (!signInSource_ || detached_) return;
  const bool now = signInSource_();
  if (now == signedIn_) return;
  signedIn_ = now;
  Event e;
  e.kind = EventKind::SignedIn;
  e.flag = now;
  Record(std::move(e));
}

}  // namespace tw::replay
