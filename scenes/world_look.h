#pragma once
// The parts of the world's look that follow the road the player chose: obstacles and gates in
// colours that stand out from it on every face the sun shades.
#include "platform/engine.h"

namespace tw::scenes {

struct HazardColors {
  Color obstacle, gate;
};

// Bright hazards on a dark road, deep ones on a light road: whichever pair reads better.
HazardColors HazardColorsFor(const Color& road);

// The weakest contrast ratio between a lit box of `hazard` and the lit top of `road`, over the
// faces a player sees: the top, the front and both sides.
float WeakestFaceContrast(const Color& hazard, const Color& road);

// Recolours the scene's obstacle, gate and gate-track materials in its start phase, once the run
// controller has put the stored road on `road` at early creation.
class HazardTint : public ComponentBase<HazardTint> {
 public:
  GameObject* road = nullptr;
  MaterialPtr obstacle, gate, gateTrack;
  void Start() override;
};

}  // namespace tw::scenes
