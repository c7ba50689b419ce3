#include "platform/engine/render.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace tw {

void ParticleEffect::Play() {
  playedAt = gameObject->engine().time();
  ++plays;
}

void FloatingTexts::Add(const Vec3& at, const std::string& text) {
  double now = gameObject->engine().time();
  std::erase_if(pops, [&](const Pop& p) { return now - p.startedAt > duration; });
  pops.push_back({at, text, now});
}

void PingPongAnimation::OnActivated() {
  if (enabled && startedAt < 0) startedAt = gameObject->engine().time();
}

void PingPongAnimation::Update() {
  double now = gameObject->engine().time();
  if (startedAt < 0) startedAt = now;
  // 0 -> 1 -> 0 over one period at constant speed: the motion the content checker proves
  // passable, so it must not be eased.
  double phase = std::fmod(now - startedAt, static_cast<double>(period)) / period;
  float t = static_cast<float>(phase < 0.5 ? phase * 2 : 2 - phase * 2);
  gameObject->transform.localPosition = from + (to - from) * t;
}

}  // namespace tw
