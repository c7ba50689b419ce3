/*
 * Sums the playing voices as floats, then turns each sum into one 16-bit sample for both sides. A
 * slot is free exactly when it holds no clip. Starting takes the first free slot, and stopping or
 * running out clears it for reuse.
 */
#include "platform/desktop/voice_mix.h"

#include <algorithm>
#include <cmath>

namespace tw::desktop {

int VoiceMix::Start(std::shared_ptr<const ClipSamples> clip, float volume, bool loop) {
  for (int i = 0; i < kVoices; ++i) {
    if (voices_[i].clip) continue;
    voices_[i] = {std::move(clip), 0, std::clamp(volume, 0.0f, 1.0f), loop};
    return i;
  }
  return kNoVoice;
}

void VoiceMix::Stop(int voice) {
  if (voice >= 0 && voice < kVoices) voices_[voice] = {};
}

void VoiceMix::SetVolume(int voice, float volume) {
  if (voice >= 0 && voice < kVoices) voices_[voice].volume = std::clamp(volume, 0.0f, 1.0f);
}

int VoiceMix::active() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void VoiceMix::Mix(int16_t* out, int frames) {
  sum_.assign(static_cast<size_t>(frames), 0.0f);
  if (!paused_)
    for (Voice& voice : voices_)
      if (voice.clip && voice.clip->ready) AddVoice(voice, frames);
  for (int i = 0; i < frames; ++i) {
    // Clamped only after all voices are summed: two at 20000 give 40000, written as 32767 instead
    // of wrapping.
    auto sample = static_cast<int16_t>(std::lround(std::clamp(sum_[i], -32768.0f, 32767.0f)));
    out[2 * i] = out[2 * i + 1] = sample;
  }
}

void VoiceMix::AddVoice(Voice& voice, int frames) {
  const std::vector<int16_t>& mono = voice.clip->mono;
  for (int i = 0; i < frames; ++i) {
    // Tested before reading, so a 100-sample one-shot mixed in 100 frames frees its voice on the
    // next call.
    if (voice.position >= mono.size()) {
      if (!voice.loop) {
        // This may release the clip `mono` refers to, so nothing may read it afterwards.
        voice = {};
        return;
      }
      if (mono.empty()) return;  // a loop of nothing stays silent, and keeps its voice
      voice.position = 0;
    }
    sum_[i] += voice.volume * mono[voice.position++];
  }
}

}  // namespace tw::desktop
