#pragma once
// The game's sounds, worked out from their names: short tones, noise bursts, a looping
// arpeggio. No audio files are shipped.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::desktop {

constexpr int kAudioSampleRate = 44100;
// The loudest a synthesised sample may be, as a fraction of full scale: -1 dBFS, so that a clip
// at full volume never clips, even after the device's resampling. The crash plays two clips at
// once (pop and hitSFX); their levels are set so that the pair stays under it too.
constexpr float kPeakLimit = 0.891f;

// Mono 16-bit samples of a named clip at `sampleRate`; an unknown name gets a neutral blip.
std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate);

}  // namespace tw::desktop
