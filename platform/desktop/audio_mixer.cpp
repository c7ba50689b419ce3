#include "platform/desktop/audio_mixer.h"

#include <SDL.h>

#include "platform/desktop/quiet_alsa.h"
#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

namespace tw::desktop {

namespace {

// The device's buffer, in frames: a sound is heard at most one buffer after it is asked for,
// and closing the device waits for SDL to play out two of them (at 1024 frames the close took
// 65 ms of every exit). The browser mixes on its main thread, between frames: there a buffer
// must outlast a frame, or the sound breaks up.
#ifdef __EMSCRIPTEN__
constexpr Uint16 kDeviceBufferFrames = 1024;
#else
constexpr Uint16 kDeviceBufferFrames = 512;
#endif

}  // namespace

class AudioMixer::DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

AudioMixer::AudioMixer(DeviceOpening opening) {
  if (opening == DeviceOpening::Now) OpenDevice();
}

void AudioMixer::OpenDevice() {
  if (lookedForDevice_) return;
  lookedForDevice_ = true;
  SilenceAlsaErrorPrinting();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Info(std::string("no sound: ") + SDL_GetError());
    return;
  }
  // The clips' own format: SDL converts it for a device that wants another.
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = &FillDeviceBuffer;
  wanted.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (!device_) {
    log::Info(std::string("no sound: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // A pause asked for before the device was found holds from its first buffer. The device
  // opens paused: its thread does not mix yet.
  voices_.SetPaused(paused_);
  SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
#ifdef __EMSCRIPTEN__
  if (waitingTimer_) emscripten_clear_timeout(waitingTimer_);
#endif
  FinishMakingClips();  // the threads hand their clips over under the device's lock
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioMixer::FillDeviceBuffer(void* mixer, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioMixer*>(mixer);
  self->voices_.Mix(reinterpret_cast<int16_t*>(stream),
                    bytes / static_cast<int>(2 * sizeof(int16_t)));
}

void AudioMixer::FinishMakingClips() {
  for (auto& making : making_) making.wait();
  making_.clear();
}

// A clip is made once, the first time it is asked for. In the browser a one-shot is made at
// once (a short clip takes well under a millisecond), and a loop just after this frame: the
// music takes a quarter of a second on a slow phone, and must not hold up the first frame.
std::shared_ptr<const ClipSamples> AudioMixer::Clip(const std::string& name,
                                                    [[maybe_unused]] bool loop) {
  auto known = clips_.find(name);
  if (known != clips_.end()) return known->second;
  auto clip = std::make_shared<ClipSamples>();
  clips_[name] = clip;
#ifdef __EMSCRIPTEN__
  if (!loop) {
    clip->mono = SynthesizeClip(name, kAudioSampleRate);
    clip->ready = true;
    return clip;
  }
#endif
  MakeClipLater(name, clip);
  return clip;
}

void AudioMixer::MakeClipLater(const std::string& name, std::shared_ptr<ClipSamples> clip) {
#ifdef __EMSCRIPTEN__
  waiting_.emplace_back(name, std::move(clip));
  if (!waitingTimer_) waitingTimer_ = emscripten_set_timeout(&MakeWaitingClips, 0, this);
#else
  making_.push_back(std::async(std::launch::async, [this, name, clip = std::move(clip)] {
    std::vector<int16_t> samples = SynthesizeClip(name, kAudioSampleRate);
    DeviceLock lock(device_);
    clip->mono = std::move(samples);
    clip->ready = true;
  }));
#endif
}

#ifdef __EMSCRIPTEN__
void AudioMixer::MakeWaitingClips(void* mixer) {
  auto* self = static_cast<AudioMixer*>(mixer);
  self->waitingTimer_ = 0;
  auto waiting = std::move(self->waiting_);
  self->waiting_.clear();
  for (auto& [name, clip] : waiting) {
    std::vector<int16_t> samples = SynthesizeClip(name, kAudioSampleRate);
    DeviceLock lock(self->device_);
    clip->mono = std::move(samples);
    clip->ready = true;
  }
}
#endif

int AudioMixer::Start(const std::string& name, float volume, bool loop) {
  std::shared_ptr<const ClipSamples> clip = Clip(name, loop);
  DeviceLock lock(device_);
  return voices_.Start(std::move(clip), volume, loop);
}

// While paused nothing is heard: a one-shot asked for then is dropped, not held for the resume
// (held, they would all sound at once, and fill every channel).
void AudioMixer::PlayOneShot(const AudioClip& clip, float volume) {
  ++oneShotsPlayed_;
  if (paused_) return;
  OpenDevice();
  if (device_) Start(clip.name, volume, false);
}

// A loop started while paused waits for the resume, and then sounds from its start.
void AudioMixer::StartLoop(const void* id, const AudioClip& clip, float volume) {
  StopLoop(id);
  OpenDevice();
  loops_[id] = device_ ? Start(clip.name, volume, true) : VoiceMix::kNoVoice;
}

void AudioMixer::StopLoop(const void* id) {
  auto it = loops_.find(id);
  if (it == loops_.end()) return;
  if (device_) {
    DeviceLock lock(device_);
    voices_.Stop(it->second);
  }
  loops_.erase(it);
}

void AudioMixer::SetLoopVolume(const void* id, float volume) {
  auto it = loops_.find(id);
  if (it == loops_.end() || !device_) return;
  DeviceLock lock(device_);
  voices_.SetVolume(it->second, volume);
}

void AudioMixer::SetPaused(bool paused) {
  paused_ = paused;
  if (!device_) return;
  DeviceLock lock(device_);
  voices_.SetPaused(paused);
}

int AudioMixer::playingChannels() const {
  if (!device_) return 0;
  DeviceLock lock(device_);
  return voices_.active();
}

}  // namespace tw::desktop
