#include "platform/desktop/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/desktop/quiet_alsa.h"
#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

namespace tw::desktop {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kChannels = 32;

// Fills `seconds` of sound from a function of time that returns a sample in [-1, 1]; the
// recipe is a template argument, so it is inlined into the loop rather than called per sample.
template <typename SampleAt>
std::vector<float> Render(float seconds, int rate, SampleAt f) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = f(static_cast<float>(i) / rate);
  return out;
}

// A sine whose frequency glides from f0 to f1 over `seconds`; phase is the integral of pitch.
float Glide(float t, float f0, float f1, float seconds) {
  float k = (f1 - f0) / seconds;
  return std::sin(kTwoPi * (f0 * t + 0.5f * k * t * t));
}

float Decay(float t, float rate) { return std::exp(-t * rate); }

// Short fades at both ends, so that no clip starts or stops with a click.
float Edges(float t, float seconds) {
  const float fade = 0.004f;
  return std::clamp(std::min(t, seconds - t) / fade, 0.0f, 1.0f);
}

struct Noise {
  uint32_t state = 22222;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

std::vector<float> Coin(int rate) {
  const float len = 0.18f;
  return Render(len, rate, [len](float t) {
    float f = t < 0.06f ? 988.0f : 1319.0f;  // B5 then E6
    float local = t < 0.06f ? t : t - 0.06f;
    return 0.5f * std::sin(kTwoPi * f * t) * Decay(local, 18) * Edges(t, len);
  });
}

std::vector<float> Hit(int rate) {
  const float len = 0.28f;
  Noise noise;
  return Render(len, rate, [len, &noise](float t) mutable {
    float thud = Glide(t, 110, 45, len) * Decay(t, 14);
    return (0.56f * thud + 0.2f * noise.Next() * Decay(t, 40)) * Edges(t, len);
  });
}

std::vector<float> Pop(int rate) {
  const float len = 0.4f;
  Noise noise;
  float smooth = 0;
  return Render(len, rate, [len, &noise, smooth](float t) mutable {
    smooth += 0.35f * (noise.Next() - smooth);  // a low-passed crunch
    return (0.64f * smooth * Decay(t, 9) + 0.24f * Glide(t, 70, 35, len) * Decay(t, 8)) *
           Edges(t, len);
  });
}

std::vector<float> Sweep(int rate, float f0, float f1, float len) {
  return Render(len, rate, [=](float t) {
    return 0.45f * Glide(t, f0, f1, len) * (1 - 0.5f * t / len) * Edges(t, len);
  });
}

std::vector<float> Fail(int rate) {
  const float len = 0.6f;
  return Render(len, rate, [len](float t) {
    float f = 110 + 4 * std::sin(kTwoPi * 6 * t);
    float square = std::sin(kTwoPi * f * t) > 0 ? 1.0f : -1.0f;
    return 0.3f * square * (1 - t / len) * Edges(t, len);
  });
}

// Filtered noise swelling and easing once per loop; its envelope is periodic, so it loops.
std::vector<float> Boost(int rate) {
  const float len = 1.2f;
  Noise noise;
  float smooth = 0;
  return Render(len, rate, [len, &noise, smooth](float t) mutable {
    float cutoff = 0.08f + 0.12f * (0.5f - 0.5f * std::cos(kTwoPi * t / len));
    smooth += cutoff * (noise.Next() - smooth);
    return 1.6f * smooth * (0.6f + 0.4f * std::sin(kTwoPi * t / len * 2)) * Edges(t, len);
  });
}

// Am - F - C - G, arpeggiated in eighths at 140 beats a minute; each note dies out before
// the next, so the loop joins without a click.
std::vector<float> Music(int rate) {
  const float roots[4] = {220.0f, 174.61f, 261.63f, 196.0f};
  const float chords[4][3] = {
      {1, 1.1892f, 1.4983f}, {1, 1.2599f, 1.4983f}, {1, 1.2599f, 1.4983f}, {1, 1.2599f, 1.4983f}};
  const float note = 60.0f / 140 / 2;
  const int notesPerChord = 8;
  const float len = note * notesPerChord * 4;
  return Render(len, rate, [=](float t) {
    int index = static_cast<int>(t / note);
    int chord = (index / notesPerChord) % 4;
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    float f = roots[chord] * chords[chord][pattern[index % 8]] * (index % 8 == 4 ? 2.0f : 1.0f);
    float local = t - index * note;
    float triangle = 2 / 3.14159f * std::asin(std::sin(kTwoPi * f * t));
    float bass = std::sin(kTwoPi * roots[chord] / 2 * t);
    float env = Decay(local, 9) * Edges(local, note);
    float bassEnv = Edges(t - (index / notesPerChord) * note * notesPerChord, note * notesPerChord);
    return 0.3f * triangle * env + 0.15f * bass * bassEnv;
  });
}

std::vector<float> NeutralBlip(int rate) {
  const float len = 0.09f;
  return Render(len, rate, [len](float t) {
    return 0.4f * std::sin(kTwoPi * 660 * t) * Decay(t, 25) * Edges(t, len);
  });
}

std::vector<float> Synthesize(const std::string& name, int rate) {
  if (name == "coin") return Coin(rate);
  if (name == "hitSFX") return Hit(rate);
  if (name == "pop") return Pop(rate);
  if (name == "powerup") return Sweep(rate, 300, 1200, 0.45f);
  if (name == "PowerUpFinished") return Sweep(rate, 900, 300, 0.3f);
  if (name == "fail") return Fail(rate);
  if (name == "boost") return Boost(rate);
  if (name == "music") return Music(rate);
  return NeutralBlip(rate);
}

const char* kKnownClips[] = {"coin", "hitSFX", "pop",  "powerup", "PowerUpFinished",
                             "fail", "boost",  "music"};

// Scales a clip down when its loudest sample passes the limit, so no clip ever clips at full
// volume, whatever its recipe.
void KeepBelowPeakLimit(std::vector<float>& wave) {
  float peak = 0;
  for (float v : wave) peak = std::max(peak, std::abs(v));
  if (peak <= kPeakLimit) return;
  for (float& v : wave) v *= kPeakLimit / peak;
}

// A chunk of the device's own format, converted from mono 16-bit samples at the clips' rate.
Mix_Chunk* MakeChunk(const std::vector<int16_t>& samples) {
  int deviceRate = 0, deviceChannels = 0;
  Uint16 deviceFormat = 0;
  if (!Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels)) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kAudioSampleRate, deviceFormat,
                        static_cast<Uint8>(deviceChannels), deviceRate) < 0)
    return nullptr;
  cvt.len = static_cast<int>(samples.size() * sizeof(int16_t));
  cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * cvt.len_mult));
  if (!cvt.buf) return nullptr;
  std::memcpy(cvt.buf, samples.data(), static_cast<size_t>(cvt.len));
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  Mix_Chunk* chunk =
      Mix_QuickLoad_RAW(cvt.buf, static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len));
  if (!chunk) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
  return chunk;
}

int ToMixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate) {
  std::vector<float> wave = Synthesize(name, sampleRate);
  KeepBelowPeakLimit(wave);
  std::vector<int16_t> out(wave.size());
  for (size_t i = 0; i < wave.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * 32767));
  return out;
}

AudioMixer::AudioMixer() {
  SilenceAlsaErrorPrinting();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Info(std::string("no sound: ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(kAudioSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::Info(std::string("no sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  hasDevice_ = true;
  Mix_AllocateChannels(kChannels);
  // Each clip is worked out on a thread of its own while the window and its renderer get ready;
  // the first sound waits for any still at work, so that from then on every clip plays at once.
  // The browser build has no threads (std::async would throw there): each clip is worked out
  // when it is first played, as Chunk() does for a clip that is not on the list.
#ifndef __EMSCRIPTEN__
  for (const char* name : kKnownClips)
    synthesizing_.emplace(name, std::async(std::launch::async, [clip = std::string(name)] {
                            return SynthesizeClip(clip, kAudioSampleRate);
                          }));
#endif
}

AudioMixer::~AudioMixer() {
#ifdef __EMSCRIPTEN__
  if (waitingTimer_) emscripten_clear_timeout(waitingTimer_);
#endif
  synthesizing_.clear();  // waits for the threads still at work
  if (!hasDevice_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioMixer::Chunk(const std::string& name) {
  auto it = chunks_.find(name);
  if (it != chunks_.end()) return it->second;
  if (!synthesizing_.empty()) {
    TakeSynthesizedClips();
    return Chunk(name);
  }
  return AddChunk(name, SynthesizeClip(name, kAudioSampleRate));
}

void AudioMixer::TakeSynthesizedClips() {
  for (auto& [name, samples] : synthesizing_) AddChunk(name, samples.get());
  synthesizing_.clear();
}

Mix_Chunk* AudioMixer::AddChunk(const std::string& name, const std::vector<int16_t>& samples) {
  Mix_Chunk* chunk = MakeChunk(samples);
  if (!chunk) log::Error("cannot make the sound \"" + name + "\": " + SDL_GetError());
  chunks_[name] = chunk;
  return chunk;
}

int AudioMixer::Play(const std::string& name, float volume, bool loop) {
  Mix_Chunk* chunk = Chunk(name);
  if (!chunk) return -1;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;  // every channel busy: this sound is dropped
  Mix_Volume(channel, ToMixVolume(volume));
  if (paused_) Mix_Pause(channel);  // a loop started now sounds from its start on resume
  return channel;
}

// While paused nothing is heard: a one-shot asked for then is dropped, not held for the resume
// (held, they would all sound at once, and fill every channel).
void AudioMixer::PlayOneShot(const AudioClip& clip, float volume) {
  ++oneShotsPlayed_;
  if (hasDevice_ && !paused_) Play(clip.name, volume, false);
}

void AudioMixer::StartLoop(const void* id, const AudioClip& clip, float volume) {
  StopLoop(id);
#ifdef __EMSCRIPTEN__
  // A loop is long to work out (the music takes a quarter of a second on a slow phone): one not
  // made yet is made just after this frame, so that it never holds up the first one. Nothing is
  // lost: the page stays silent until the player first touches it anyway.
  if (hasDevice_ && !chunks_.count(clip.name)) {
    loops_[id] = -1;
    waitingLoops_[id] = {clip.name, volume};
    if (!waitingTimer_) waitingTimer_ = emscripten_set_timeout(&StartWaitingLoops, 0, this);
    return;
  }
#endif
  loops_[id] = hasDevice_ ? Play(clip.name, volume, true) : -1;
}

void AudioMixer::StartWaitingLoops(void* mixer) {
  auto* self = static_cast<AudioMixer*>(mixer);
  self->waitingTimer_ = 0;
  auto waiting = std::move(self->waitingLoops_);
  self->waitingLoops_.clear();
  for (auto& [id, loop] : waiting) self->loops_[id] = self->Play(loop.clip, loop.volume, true);
}

void AudioMixer::StopLoop(const void* id) {
  waitingLoops_.erase(id);
  auto it = loops_.find(id);
  if (it == loops_.end()) return;
  if (it->second >= 0) Mix_HaltChannel(it->second);
  loops_.erase(it);
}

void AudioMixer::SetLoopVolume(const void* id, float volume) {
  if (auto waiting = waitingLoops_.find(id); waiting != waitingLoops_.end())
    waiting->second.volume = volume;
  auto it = loops_.find(id);
  if (it != loops_.end() && it->second >= 0) Mix_Volume(it->second, ToMixVolume(volume));
}

void AudioMixer::SetPaused(bool paused) {
  paused_ = paused;
  if (!hasDevice_) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

int AudioMixer::playingChannels() const { return hasDevice_ ? Mix_Playing(-1) : 0; }

}  // namespace tw::desktop
