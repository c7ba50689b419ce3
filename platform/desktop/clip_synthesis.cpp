#include "platform/desktop/clip_synthesis.h"

#include <algorithm>
#include <cmath>

namespace tw::desktop {
namespace {

constexpr float kTwoPi = 6.28318530718f;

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

// A triangle wave of `cycles` whole turns, rising through 0 at each turn's start; worked out from
// the phase itself, a tenth of the cost of the arcsine of a sine that gives the same wave.
float Triangle(float cycles) {
  float phase = cycles + 0.25f;
  phase -= std::floor(phase);
  return 1 - 4 * std::abs(phase - 0.5f);
}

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
    float triangle = Triangle(f * t);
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

// Scales a clip down when its loudest sample passes the limit, so no clip ever clips at full
// volume, whatever its recipe.
void KeepBelowPeakLimit(std::vector<float>& wave) {
  float peak = 0;
  for (float v : wave) peak = std::max(peak, std::abs(v));
  if (peak <= kPeakLimit) return;
  for (float& v : wave) v *= kPeakLimit / peak;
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

}  // namespace tw::desktop
