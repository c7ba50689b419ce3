#pragma once
// What the front end draws. These components only hold state; platform/desktop draws it.
#include <memory>
#include <string>

#include "platform/engine/object.h"

namespace tw {

enum class MeshKind { Sphere, Box, Plane, Diamond };

// A shared surface description; copies of templates share their materials.
struct Material {
  std::string name;
  Color color;
  bool lit = true;
  Color gradientTop;  // sky box materials: colour at the top of the sky
  bool isGradient = false;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public ComponentBase<MeshRenderer> {
 public:
  MeshKind mesh = MeshKind::Box;
  MaterialPtr material;
  Vec3 size{1, 1, 1};  // drawn size in world units
  bool spin = false;   // spins about the vertical axis (diamonds, pickups)
};

class Camera : public ComponentBase<Camera> {
 public:
  float fieldOfView = 60;
  float pitchDegrees = 20;  // looking down at the road
};

// The sky of the scene.
class SkyBox : public ComponentBase<SkyBox> {
 public:
  MaterialPtr material;
};

class TrailRenderer : public ComponentBase<TrailRenderer> {
 public:
  Color color{1, 1, 1, 0.6f};
  float width = 0.6f;
  float lifetime = 0.4f;
};

class ParticleEffect : public ComponentBase<ParticleEffect> {
 public:
  Color color{1, 0.6f, 0.1f, 1};
  int count = 24;
  float duration = 0.8f;
  void Play();
  double playedAt = -1;  // game time of the last Play, -1 before any
  int plays = 0;
};

// Streaks rushing past the camera while its object is active (the boost).
class SpeedLines : public ComponentBase<SpeedLines> {
 public:
  Color color{1, 1, 1, 0.7f};
};

// A looping back-and-forth motion of the object's local position; off until switched on.
class PingPongAnimation : public ComponentBase<PingPongAnimation> {
 public:
  Vec3 from, to;
  float period = 2;  // seconds for a full there-and-back
  void Update() override;
  void OnActivated() override;
  double startedAt = -1;
};

}  // namespace tw
