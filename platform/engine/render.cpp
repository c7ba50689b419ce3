#include "platform/engine/render.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace tw {

void ParticleEffect::Play() {
  playedAt = gameObject->engine().time();
  ++plays;
}

void PingPongAnimation::OnActivated() {
  if (enabled && startedAt < 0) startedAt = gameObject->engine().time();
}

void PingPongAnimation::Update() {
  double now = gameObject->engine().time();
  if (startedAt < 0) startedAt = now;
  // 0 -> 1 -> 0 over one period, eased so that the gate lingers at both ends.
  double phase = std::fmod(now - startedAt, static_cast<double>(period)) / period;
  float t = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * 3.14159265358979));
  gameObject->transform.localPosition = from + (to - from) * t;
}

}  // namespace tw
