#include "replay/checksum.h"

#include <cstring>

#include "platform/engine/physics.h"

namespace tw::replay {

namespace {

// FNV-1a, 32 bits.
class Fnv {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 16777619u;
  }
  void Add(float f) { Add(&f, sizeof f); }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  uint32_t hash() const { return hash_; }

 private:
  uint32_t hash_ = 2166136261u;
};

}  // namespace

uint32_t RunChecksum(const Engine& engine) {
  Fnv fnv;
  const unsigned long long draws = engine.randomDraws();
  fnv.Add(&draws, sizeof draws);
  for (const auto& o : engine.objects()) {
    const auto* body = o->GetComponent<RigidBody>();
    if (!body || body->isKinematic || !o->activeInHierarchy()) continue;
    fnv.Add(o->position());
    fnv.Add(body->velocity);
  }
  return fnv.hash();
}

}  // namespace tw::replay
