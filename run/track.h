#pragma once
// The endless road: tiles laid ahead of the ball and taken away behind it, and the small
// components that make every copy of a tile layout different.
#include <vector>

#include "platform/engine.h"

namespace tw {

class poolmanager : public ComponentBase<poolmanager> {
 public:
  std::vector<GameObject*> tilePrefabs;  // the layouts; index 0 is the opener
  GameObject* Player = nullptr;          // the ball
  float spawnZ = 100;
  float tilelength = 0;
  int amnTile = 4;
  float safeZone = 15;
  int LastPrefabIndex = 0;
  std::vector<GameObject*> activeTiles;  // oldest first

  void Start() override;
  void Update() override;

  static constexpr int kRandom = -1;
  void SpawnTile(int prefabIndex);

 private:
  int RandomPrefabIndex();
  void DeleteTile();
};

// Knocks one of the first three cubes out of every set, so each set leaves a different gap.
class RandomCubesGenerator : public ComponentBase<RandomCubesGenerator> {
 public:
  std::vector<GameObject*> Set;
  void Start() override;
};

// Starts the gate's animation after a random delay, so gates on one tile are out of step.
class RandomGateMovement : public ComponentBase<RandomGateMovement> {
 public:
  static constexpr float kMinDelay = 0.1f, kMaxDelay = 2.1f;
  void Start() override;
  float delay = -1;  // the delay drawn, for inspection
};

// Decides whether a power-up shows at its spot, and which of the three.
class PowerUps : public ComponentBase<PowerUps> {
 public:
  std::vector<GameObject*> PowerUpPrefabs;  // three pickups, hidden in the layout
  void Start() override;
};

// The power-up chance in force, kept across scene loads: a denominator, 1 in (P - 1).
class DoubleChanceSingleton : public ComponentBase<DoubleChanceSingleton> {
 public:
  static DoubleChanceSingleton* instance;
  int NormalProbability = 6;
  int DoubledProbability = 2;
  int PowerUpProbability = 0;

  void Awake() override;
  void OnDestroy() override;
  void SetChanceNormal() { PowerUpProbability = NormalProbability; }
  void SetChanceDouble() { PowerUpProbability = DoubledProbability; }
};

}  // namespace tw
