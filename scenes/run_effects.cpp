#include "scenes/run_effects.h"

#include "platform/engine/lighting.h"

namespace tw::scenes {

namespace {
// Just above the road, so the spot never fights with the road's surface for the same depth.
constexpr float kShadowLift = 0.02f;
}  // namespace

void GroundShadow::Update() {
  auto* spot = gameObject->GetComponent<MeshRenderer>();
  if (!spot) return;
  const MeshRenderer* ballMesh = ball ? ball->GetComponent<MeshRenderer>() : nullptr;
  spot->enabled = ball && ball->activeInHierarchy() && ballMesh && ballMesh->enabled;
  if (!spot->enabled) return;
  Vec3 at = ball->position();
  float height = at.y - roadHeight;
  // Where a ray from the sun through the ball's centre meets the road.
  Vec3 cast{at.x - height * kSunDirection.x / kSunDirection.y, roadHeight + kShadowLift,
            at.z - height * kSunDirection.z / kSunDirection.y};
  gameObject->SetPosition(cast);
}

}  // namespace tw::scenes
