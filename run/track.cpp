/*
 * Lays the endless road and varies what stands on it. The pool keeps a queue of tiles, adding one
 * at the far end and recycling the oldest as the ball advances, while the components on a tile
 * make their random choices in Start.
 */
#include "run/track.h"

namespace tw {

TW_REFLECT(poolmanager) {
  TW_FIELD(tilePrefabs);
  TW_FIELD(Player);
  TW_FIELD(spawnZ);
  TW_FIELD(tilelength);
  TW_FIELD(amnTile);
  TW_FIELD(safeZone);
  TW_FIELD(LastPrefabIndex);
  TW_FIELD(activeTiles);
}

void poolmanager::Start() {
  activeTiles.clear();
  // Lays amnTile + 1 tiles, the first two of them the opener.
  for (int i = 0; i <= amnTile; ++i) SpawnTile(i < 2 ? 0 : kRandom);
}

void poolmanager::Update() {
  if (!Player) return;
  float z = Player->position().z;
  // With tiles 50 long and the defaults, Start fills 100 to 350. The test is then z - 15 > 350 -
  // 200, so past z = 165 a tile is laid at 350 and the one at 100 goes.
  if (z - safeZone > spawnZ - tilelength * amnTile) {
    SpawnTile(kRandom);
    DeleteTile();
  }
}

void poolmanager::SpawnTile(int prefabIndex) {
  if (tilePrefabs.empty()) return;
  int index = prefabIndex == kRandom ? RandomPrefabIndex() : prefabIndex;
  GameObject& tile = engine().Instantiate(*tilePrefabs[static_cast<size_t>(index)], gameObject);
  tile.SetPosition({0, 0, spawnZ});
  spawnZ += tilelength;
  activeTiles.push_back(&tile);
}

int poolmanager::RandomPrefabIndex() {
  int count = static_cast<int>(tilePrefabs.size());
  // With a single layout the redraw loop below could never find a different index and would not
  // end.
  if (count < 2) return 0;
  int index = LastPrefabIndex;
  while (index == LastPrefabIndex) index = engine().RandomInt(0, count);
  LastPrefabIndex = index;
  return index;
}

void poolmanager::DeleteTile() {
  if (activeTiles.empty()) return;
  engine().Recycle(*activeTiles.front());  // the next copy of its layout reuses its objects
  activeTiles.erase(activeTiles.begin());
}

TW_REFLECT(RandomCubesGenerator) { TW_FIELD(Set); }

void RandomCubesGenerator::Start() {
  for (GameObject* set : Set) {
    int k = engine().RandomInt(0, 3);
    if (GameObject* cube = set->Child(static_cast<size_t>(k))) cube->SetActive(false);
  }
}

TW_REFLECT(RandomGateMovement) { TW_FIELD(delay); }

void RandomGateMovement::Start() {
  delay = engine().RandomFloat(kMinDelay, kMaxDelay);
  Invoke(
      [this] {
        if (auto* animation = gameObject->GetComponent<PingPongAnimation>())
          animation->enabled = true;
      },
      delay);
}

TW_REFLECT(PowerUps) { TW_FIELD(PowerUpPrefabs); }

void PowerUps::Start() {
  if (!DoubleChanceSingleton::instance || PowerUpPrefabs.size() < 3) return;
  int p = DoubleChanceSingleton::instance->PowerUpProbability;
  if (engine().RandomInt(1, p) != 1) return;
  int kind = engine().RandomInt(1, 11);
  // The draw gives 1 to 10, so the three pickups come up in 5, 3 and 2 cases of ten.
  size_t element = kind <= 5 ? 0 : kind <= 8 ? 1 : 2;
  PowerUpPrefabs[element]->SetActive(true);
}

DoubleChanceSingleton* DoubleChanceSingleton::instance = nullptr;

TW_REFLECT(DoubleChanceSingleton) {
  TW_FIELD(NormalProbability);
  TW_FIELD(DoubledProbability);
  TW_FIELD(PowerUpProbability);
  TW_OP(SetChanceNormal);
  TW_OP(SetChanceDouble);
}

void DoubleChanceSingleton::Awake() {
  if (!instance) {
    instance = this;
  } else {
    engine().Destroy(*gameObject);
  }
  engine().KeepAcrossLoads(*gameObject);
  PowerUpProbability = NormalProbability;
}

void DoubleChanceSingleton::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the instance that stays.
  if (instance == this) instance = nullptr;
}

}  // namespace tw
