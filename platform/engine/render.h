#pragma once
// What the front end draws. These components only hold state; platform/desktop draws it.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace tw {

enum class MeshKind { Sphere, Box, Plane, Diamond };

// How a mesh's surface is painted over its material's colour.
enum class SurfaceStyle {
  Plain,
  Road,      // edge lines and dashed lane marks on the top face, fixed to the world so they scroll
  Edged,     // a lighter rim along every edge of a box, so its shape reads on any road
  SoftSpot,  // a Plane drawn as a round spot that fades out towards its rim (a shadow)
  Ring,      // a Plane drawn as a thin round band (the grace period's ring)
};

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
  SurfaceStyle surface = SurfaceStyle::Plain;
};

class Camera : public ComponentBase<Camera> {
 public:
  float fieldOfView = 60;   // vertical, in degrees, for a 9:16 portrait screen or wider
  float pitchDegrees = 20;  // looking down at the road
  // Distances from the camera where the fog starts and where it hides everything in the sky's
  // horizon colour.
  float fogStart = 90, fogEnd = 260;
  // Effects on the picture only; the object's position stays where the game puts it.
  Vec3 shakeOffset;            // moves the viewpoint (a crash's shake)
  float extraFieldOfView = 0;  // widens the view (the boost)
  Color flash{1, 1, 1, 0};     // laid over the world at its alpha (a crash's flash)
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
  float size = 0.36f;  // a particle's width at its start, in world units
  float speed = 1;     // scales how fast the particles fly out
  void Play();
  double playedAt = -1;  // game time of the last Play, -1 before any
  int plays = 0;
};

// Short texts that rise from points of the world and fade out, such as the "+1" of a collected
// diamond. The front end draws them over the world, under the UI.
class FloatingTexts : public ComponentBase<FloatingTexts> {
 public:
  struct Pop {
    Vec3 at;
    std::string text;
    double startedAt = 0;
  };
  Color color{1, 1, 1, 1};
  GameObject* anchor = nullptr;  // when set, the texts' points are relative to it and move with it
  float fontSize = 64;           // on the reference canvas
  float rise = 150;              // how far a text climbs over its life, on the reference canvas
  float duration = 0.6f;         // seconds of game time
  std::vector<Pop> pops;

  // Starts a text at `at` now; the ones that have faded are forgotten.
  void Add(const Vec3& at, const std::string& text);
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
