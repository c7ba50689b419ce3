#pragma once
// Sound on SDL's audio device, mixed by the game itself (voice_mix.h). No audio files: each clip
// is synthesised from its name the first time it is played, on a thread of its own, so that
// nothing on the way to the first frame waits for sound; a voice on a clip still being made
// starts the moment its samples are ready. Without an audio device the mixer stays silent and
// keeps its state, so the game runs the same.
//
// The window's mixer looks for the device at the first sound rather than when it is made: a
// session that plays nothing (a script, whose sounds are printed, or a benchmark) never claims
// the sound card, and never waits at its end for SDL to play out the device's last buffers.
#include <SDL_audio.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/desktop/clip_synthesis.h"
#include "platform/desktop/voice_mix.h"

namespace tw::desktop {

class AudioMixer : public AudioOut {
 public:
  enum class DeviceOpening { Now, AtFirstSound };
  explicit AudioMixer(DeviceOpening opening = DeviceOpening::Now);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  void PlayOneShot(const AudioClip& clip, float volume) override;
  void StartLoop(const void* id, const AudioClip& clip, float volume) override;
  void StopLoop(const void* id) override;
  void SetLoopVolume(const void* id, float volume) override;
  void SetPaused(bool paused) override;
  bool paused() const override { return paused_; }

  // False too while a mixer made with DeviceOpening::AtFirstSound has not played yet.
  bool hasDevice() const { return device_ != 0; }
  bool IsLooping(const void* id) const { return loops_.count(id) > 0; }
  // Channels sounding now (0 when silent); paused channels count, and those whose clip is
  // still being made.
  int playingChannels() const;
  int oneShotsPlayed() const { return oneShotsPlayed_; }  // asked for, dropped ones included
  // Waits until every clip asked for so far is made (tests, and the mixer's end).
  void FinishMakingClips();

 private:
  // Holds the device's lock, which the audio thread holds while it mixes.
  class DeviceLock;
  static void FillDeviceBuffer(void* mixer, Uint8* stream, int bytes);
  void OpenDevice();  // once: later calls keep what the first found

  std::shared_ptr<const ClipSamples> Clip(const std::string& name, bool loop);
  void MakeClipLater(const std::string& name, std::shared_ptr<ClipSamples> clip);
#ifdef __EMSCRIPTEN__
  static void MakeWaitingClips(void* mixer);
#endif
  int Start(const std::string& name, float volume, bool loop);

  SDL_AudioDeviceID device_ = 0;
  bool lookedForDevice_ = false;
  bool paused_ = false;
  int oneShotsPlayed_ = 0;
  VoiceMix voices_;  // shared with the audio thread: only under a DeviceLock
  std::map<std::string, std::shared_ptr<ClipSamples>> clips_;
  std::vector<std::future<void>> making_;  // the threads making clips
  std::map<const void*, int> loops_;       // source id -> voice (VoiceMix::kNoVoice when silent)
  // In the browser (no threads): clips to make just after this frame.
  std::vector<std::pair<std::string, std::shared_ptr<ClipSamples>>> waiting_;
  long waitingTimer_ = 0;
};

}  // namespace tw::desktop
