#pragma once
// Records every run of the "Game" scene as it is played: where the engine stood when the run's
// scene was built, the store, each frame's length, the player's inputs and the outside
// services' replies (through the services it wraps, see recorded_services.h). The game knows
// nothing of it: it watches the engine and stands between the game and its services.
//
// A score the game reports takes the run's recording so far along. A run's recording ends when
// its scene is left or the session ends; `onFinished` gets each one.
#include <functional>
#include <memory>
#include <optional>

#include "platform/device.h"
#include "platform/engine/engine.h"
#include "replay/checksum.h"
#include "replay/controls.h"
#include "replay/recording.h"

namespace tw::replay {

class Recorder : public EngineObserver {
 public:
  using Finished = std::function<void(const Recording&)>;
  // Works out the content's hash (ContentHash) when the first run begins: a start that never
  // plays a run, and every start before its first frame, is spared it.
  using ContentHashSource = std::function<uint64_t()>;
  Recorder(Engine& engine, ContentHashSource contentHash, PlatformKind platform,
           Finished onFinished);
  Recorder(Engine& engine, uint64_t contentHash, PlatformKind platform, Finished onFinished);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // ---- EngineObserver ----
  void SceneLeaving(const std::string& name) override;
  void SceneBuilding(const std::string& name) override;
  void FrameStarting(float dt) override;
  void FrameEnded() override;
  void PlayerInputGiven(const PlayerInput& input) override;

  // ---- from the wrapped services ----
  // An outside reply reaches the game between frames: one that arrives during a frame waits for
  // the start of the next, so a replay can hand it over at the same point.
  void Deliver(Event reply, std::function<void()> call);
  // The games service's sign-in state as the game sees it: it changes only between frames.
  void SetSignInSource(std::function<bool()> source);
  bool signedIn() const { return signedIn_; }
  // Numbers a request to the games service; replies to requests made before the run began are
  // not the run's.
  uint32_t NextGamesRequest() { return nextRequest_++; }
  void GamesReplied(uint32_t request, bool success, std::function<void()> call);
  // The game reported `score`: the run's recording up to here (encoded), or nothing when no
  // run is being recorded.
  std::optional<std::vector<uint8_t>> ScoreReported(int score);

  bool recording() const { return run_.has_value(); }
  // Ends the run being recorded as the session ends, and lets go of the engine (it may go
  // first); replies still arriving are handed on as they come.
  void FinishSession();

 private:
  struct Run {
    Recording recording;
    uint32_t firstRequest = 0;
    RunChecksum checksum;
  };
  struct Waiting {
    std::optional<Event> reply;  // none: not the run's (asked before it began)
    uint64_t run = 0;            // the run it arrived in
    std::function<void()> call;
  };

  void Begin();
  void Finish(int score, bool reported);
  void Record(Event e);
  void RefreshSignIn();
  uint32_t framesSoFar() const;
  uint64_t ContentHashOnce();

  Engine& engine_;
  ContentHashSource contentHashSource_;
  std::optional<uint64_t> contentHash_;
  PlatformKind platform_;
  Finished onFinished_;
  ControlTable controls_;
  std::optional<Run> run_;
  uint64_t runNumber_ = 0;  // counts the runs begun
  std::optional<int> scoreAtLeaving_;
  std::vector<Waiting> waiting_;
  std::function<bool()> signInSource_;
  bool signedIn_ = false;
  uint32_t nextRequest_ = 0;
  bool detached_ = false;
};

// The run's score as the game has it now: its final score, rounded as the results panel shows
// it; none outside the "Game" scene.
std::optional<int> CurrentRunScore(const Engine& engine);

// The content's identity in a recording: CRC-32 and Adler-32 (zlib) of its canonical JSON.
uint64_t ContentHash(const std::string& canonicalContent);

}  // namespace tw::replay
