#pragma once
// The sounds playing now, added together into the device's buffer: up to kVoices at once, each
// a clip at its own volume, once or looping. Plain data without a device: the audio device's
// callback mixes under the device's lock, and the game changes voices under the same lock.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw::desktop {

// A clip's mono samples at the device's rate. A clip may be asked for before it is made: until
// `ready`, a voice on it waits silently at its start.
struct ClipSamples {
  std::vector<int16_t> mono;
  bool ready = false;
};

class VoiceMix {
 public:
  static constexpr int kVoices = 32;
  static constexpr int kNoVoice = -1;

  // The voice that now plays `clip`, or kNoVoice when every voice is busy (the sound is
  // dropped, as a phone's mixer drops it).
  int Start(std::shared_ptr<const ClipSamples> clip, float volume, bool loop);
  void Stop(int voice);
  void SetVolume(int voice, float volume);
  // Paused, the output is silence and every voice holds where it is.
  void SetPaused(bool paused) { paused_ = paused; }
  int active() const;  // voices in use: playing, held by the pause, or waiting for their clip

  // Writes `frames` stereo frames of 16-bit samples: the sum of every voice, both sides alike.
  // One-shots that reach their end free their voice; loops go on from their start.
  void Mix(int16_t* out, int frames);

 private:
  struct Voice {
    std::shared_ptr<const ClipSamples> clip;  // none: the voice is free
    size_t position = 0;
    float volume = 0;
    bool loop = false;
  };
  void AddVoice(Voice& voice, int frames);

  std::array<Voice, kVoices> voices_;
  std::vector<float> sum_;  // one callback's frames, kept to spare the audio thread allocations
  bool paused_ = false;
};

}  // namespace tw::desktop
