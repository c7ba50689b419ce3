#pragma once
// The upgrade panel of the "Game" scene: one more second of magnet, boost or score multiplier per
// purchase, up to a maximum each, and the doubled power-up chance.
#include "platform/engine.h"

namespace tw {

class PowerUpRadial;

class Upgrade : public ComponentBase<Upgrade> {
 public:
  static constexpr int kMagnetCost = 200, kBoostCost = 300, kMultiplierCost = 250;
  static constexpr int kDoubleChancePrice = 250;

  Slider* MagnetSlider = nullptr;  // duration / maximum
  Slider* BoostSlider = nullptr;
  Slider* MultiplierSlider = nullptr;
  // One group per power-up (magnet, multiplier, boost): child 0 carries a text that reads
  // "MAXED OUT!" at the maximum, child 1 (the upgrade control) is hidden then.
  GameObject* d1 = nullptr;
  GameObject* d2 = nullptr;
  GameObject* d3 = nullptr;
  Text* dt1 = nullptr;  // durations: magnet, multiplier, boost
  Text* dt2 = nullptr;
  Text* dt3 = nullptr;
  Text* DoubleChanceBtnText = nullptr;
  GameObject* PowerUpPanel = nullptr;
  GameObject* DoubleChanceDiamondImg = nullptr;  // hidden while the doubled chance runs
  AudioSource* audioSRC = nullptr;
  AudioClip cashin{"cashin"}, fail{"fail"}, powerupChanceSFX{"powerupChance"};
  int MaxMagnetDuration = 0;  // whole seconds; the scene sets them
  int MaxBoostDuration = 0;
  int MaxMultiplierDuration = 0;
  Button* DoubleChancesBtn = nullptr;
  // The ring of overall upgrade progress. It sits on the panel, which is hidden most of the
  // time, so a lookup of the one active PowerUpRadial would not find it: the scene hands it over.
  PowerUpRadial* radial = nullptr;

  void Start() override;

  void SetStats();
  void UpMagnet();
  void UpBoost();
  void UpMultiplier();
  void ActivatePowerUpChances();
  void TogglePowerUp();
};

}  // namespace tw
