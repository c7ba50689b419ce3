#pragma once
// A recording of one run: everything the run depended on from outside the game's rules, enough
// to play it again headless and reach the same score.
//
// A file is "TWRC", the format version (16 bits), the engine and rules versions (32 bits each),
// then the body compressed with zlib. What the body holds, in order:
//   - the content's hash, the platform, the claimed score and whether the game reported it;
//   - where the engine stood when the run's scene was built: the random generator's seed and
//     draws, game time, frame count, fixed-step remainder; whether the player was signed in;
//   - the stored values (every key of the store that is set), and the number and bool fields
//     of the objects kept across scene loads;
//   - the controls the run's inputs went to (by their object's path in the scene);
//   - each frame's length (whole microseconds where it is one, else its float bits);
//   - every input and every reply of an outside service, with the frame it came before;
//   - a checksum of the moving bodies and the draws every kCheckpointFrames frames, so that a
//     replay that leaves the run is caught where it does.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine/engine.h"

namespace tw::replay {

// What must stay fixed for an old recording to replay. A change to the engine's step (frame
// order, physics, random draws) raises kEngineVersion; a change to what the game does in a run
// (speeds, scores, prices, tile contents' drawing) raises kRulesVersion; a change to the file's
// layout raises kFormatVersion. A recording of another version is refused, never replayed.
inline constexpr uint16_t kFormatVersion = 1;
inline constexpr uint32_t kEngineVersion = 1;
inline constexpr uint32_t kRulesVersion = 1;

inline constexpr uint32_t kCheckpointFrames = 50;

// Why a recording is refused. The names are the ones the server logs.
enum class Refusal {
  AnotherScore,        // the replay reached another score than the recording claims
  Diverged,            // the replay left the recorded run (a checksum or an input did not fit)
  UnknownContent,      // no content with the recording's hash is known here
  OverLimit,           // too big, too many frames, too long to replay, too much memory
  Damaged,             // cut short, bent, or holding values no run can have
  UnsupportedVersion,  // made by a format, engine or rules version this build cannot replay
};
const char* RefusalName(Refusal refusal);

class RecordingError : public std::runtime_error {
 public:
  RecordingError(Refusal refusal, const std::string& message)
      : std::runtime_error(message), refusal(refusal) {}
  Refusal refusal;
};

struct Versions {
  uint16_t format = kFormatVersion;
  uint32_t engine = kEngineVersion;
  uint32_t rules = kRulesVersion;
  bool operator==(const Versions&) const = default;
};

struct StoredValue {
  std::string key;
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0;
  bool operator==(const StoredValue&) const = default;
};

// A number or bool field of a component on an object kept across loads, as scripts print it.
struct KeptField {
  std::string type, field, value;
  bool operator==(const KeptField&) const = default;
};

// A control an input went to: its object's names from the root, and which of the objects with
// that path it is (in the scene's order).
struct ControlRef {
  PlayerInput::Kind kind = PlayerInput::Kind::Button;
  std::string path;
  uint32_t occurrence = 0;
  bool operator==(const ControlRef&) const = default;
};

enum class EventKind : uint8_t {
  // the player's inputs
  Slider = 1,
  Button,
  Toggle,
  Back,
  // the ad network's replies
  AdInitialized,
  AdLoaded,
  AdLoadFailed,
  AdOpened,
  AdClosed,
  AdShowFailed,
  AdReward,
  AdPaid,
  AdImpression,
  AdClicked,
  // the games service's replies
  SignedIn,     // the sign-in state the game sees from this frame on
  GamesResult,  // the answer to the request with this number (counted from the run's start)
};

struct Event {
  uint32_t frame = 0;  // the number of frames of the run played before it
  EventKind kind = EventKind::Button;
  uint32_t control = 0;  // inputs: index into Recording::controls
  float value = 0;       // Slider: the value given; AdReward: unused
  bool flag = false;     // Toggle: on; SignedIn: state; GamesResult: success
  uint32_t request = 0;  // GamesResult
  std::string text;      // AdLoaded: response info; errors; reward type; paid currency
  double amount = 0;     // AdReward
  int64_t integer = 0;   // AdPaid value
  bool operator==(const Event&) const = default;
};

struct Recording {
  Versions versions;
  uint64_t contentHash = 0;
  PlatformKind platform = PlatformKind::Other;
  int32_t score = 0;
  bool reported = false;  // the recording ends in the frame where the game reported the score

  unsigned seed = 0;
  uint64_t draws = 0;
  EngineClock clock;
  bool signedIn = false;
  std::vector<StoredValue> store;
  std::vector<KeptField> kept;

  std::vector<ControlRef> controls;
  std::vector<float> frames;          // each frame's length, in seconds
  std::vector<Event> events;          // in the order they happened
  std::vector<uint32_t> checkpoints;  // after every kCheckpointFrames-th frame but the last

  bool operator==(const Recording&) const = default;
};

// How big a recording may be: a ten-minute run is about 60 KB compressed.
struct SizeLimits {
  size_t maxFileBytes = 2 << 20;
  size_t maxBodyBytes = 32 << 20;  // after decompression
};

std::vector<uint8_t> Encode(const Recording& recording);
// Throws RecordingError: UnsupportedVersion, OverLimit or Damaged.
Recording Decode(std::span<const uint8_t> file, const SizeLimits& limits = {});
// Only the versions at the file's start (a server refuses other versions without inflating).
Versions PeekVersions(std::span<const uint8_t> file);

// A frame's length as whole microseconds, when it is exactly one; how the front ends measure
// frames, so that a played frame's length takes two bytes instead of four.
float FrameLengthOfMicroseconds(uint32_t microseconds);
std::optional<uint32_t> WholeMicroseconds(float frameLength);
// Rounds a measured frame length to whole microseconds (as the front ends hand it on).
float RoundToMicroseconds(float frameLength);

}  // namespace tw::replay
