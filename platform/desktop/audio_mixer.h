#pragma once
// Sound on SDL2_mixer. No audio files: every clip is synthesised from its name, on threads the
// mixer starts with, and made ready for the device at the first sound (an unknown name gets a
// neutral blip, made when it is first played). Without an audio device the mixer stays silent and
// keeps its state, so the game runs the same.
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tw::desktop {

constexpr int kAudioSampleRate = 44100;
// The loudest a synthesised sample may be, as a fraction of full scale: -1 dBFS, so that a clip
// at full volume never clips, even after the mixer's resampling. The crash plays two clips at
// once (pop and hitSFX); their levels are set so that the pair stays under it too.
constexpr float kPeakLimit = 0.891f;

// Mono 16-bit samples of a named clip at `sampleRate`.
std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate);

class AudioMixer : public AudioOut {
 public:
  AudioMixer();
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  void PlayOneShot(const AudioClip& clip, float volume) override;
  void StartLoop(const void* id, const AudioClip& clip, float volume) override;
  void StopLoop(const void* id) override;
  void SetLoopVolume(const void* id, float volume) override;
  void SetPaused(bool paused) override;
  bool paused() const override { return paused_; }

  bool hasDevice() const { return hasDevice_; }
  bool IsLooping(const void* id) const { return loops_.count(id) > 0; }
  // Channels sounding now (0 when silent); paused channels count.
  int playingChannels() const;
  int oneShotsPlayed() const { return oneShotsPlayed_; }  // asked for, dropped ones included

 private:
  Mix_Chunk* Chunk(const std::string& name);
  void TakeSynthesizedClips();
  static void StartWaitingLoops(void* mixer);
  Mix_Chunk* AddChunk(const std::string& name, const std::vector<int16_t>& samples);
  int Play(const std::string& name, float volume, bool loop);

  bool hasDevice_ = false;
  bool paused_ = false;
  int oneShotsPlayed_ = 0;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, std::future<std::vector<int16_t>>> synthesizing_;  // not yet played
  std::map<const void*, int> loops_;  // source id -> channel (-1 when silent)
  // In the browser: loops whose clip is worked out after the frame that started them.
  struct WaitingLoop {
    std::string clip;
    float volume;
  };
  std::map<const void*, WaitingLoop> waitingLoops_;
  long waitingTimer_ = 0;
};

}  // namespace tw::desktop
