/*
 * Folds the engine's state at the end of a frame into a running 32-bit hash. Each frame starts
 * from the hash the last one left, so the value depends on all frames so far and on their order.
 */
#include "replay/checksum.h"

#include <cstring>

#include "platform/engine/physics.h"

namespace tw::replay {

namespace {

// FNV-1a, 32 bits, going on from `hash`.
class Fnv {
 public:
  explicit Fnv(uint32_t hash) : hash_(hash) {}
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 16777619u;
  }
  // Hashes the bits, not the value: 0.0 and -0.0 give different sums.
  void Add(float f) { Add(&f, sizeof f); }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  uint32_t hash() const { return hash_; }

 private:
  uint32_t hash_;
};

}  // namespace

void RunChecksum::AddFrame(Engine& engine) {
  Fnv fnv(hash_);
  const unsigned long long draws = engine.randomDraws();
  fnv.Add(&draws, sizeof draws);
  const EngineClock clock = engine.clock();
  fnv.Add(&clock.time, sizeof clock.time);
  fnv.Add(clock.accumulator);
  // The order of the bodies counts too, so a replay has to visit them in the same order.
  engine.physics().ForEachDynamicBody([&fnv](const RigidBody& body) {
    fnv.Add(body.gameObject->position());
    fnv.Add(body.velocity);
  });
  hash_ = fnv.hash();
}

}  // namespace tw::replay
