/*
 * Brings a crashed ball back into the run, either for diamonds from the stored balance or without
 * a charge through RespawnAds, or passes a refusal on to collide::GameOver.
 */
#include "run/continue_offer.h"

#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "run/player_movement.h"

namespace tw {

TW_REFLECT(Respawn) {
  TW_FIELD(player);
  TW_FIELD(continueads);
  TW_OP(cont);
  TW_OP(RespawnAds);
  TW_OP(Cont200);
  TW_OP(Decline);
}

void Respawn::Start() {
  if (auto* controller = engine().FindObjectOfType<mechanics>()) controller->SetGameOverTexts();
}

void Respawn::cont() {
  if (continueads) continueads->SetActive(!continueads->activeSelf());
}

void Respawn::RespawnAds() {
  if (!player) return;
  // The ball was deactivated along with the offer. It becomes active first because
  // movement->Respawn starts a routine on one of its components.
  player->SetActive(true);
  auto* movement = player->GetComponent<PlayerMovement>();
  if (movement) {
    movement->enabled = true;
    movement->HoldSteering(false);
  }
  if (auto* controller = engine().FindObjectOfType<mechanics>()) controller->nomoneyClose();
  if (auto* ballCollide = player->GetComponent<collide>()) ballCollide->ReviveStable();
  if (movement) movement->Respawn();
}

void Respawn::Cont200() {
  // A balance of exactly 200 is enough and leaves 0; with 199 nothing is charged and the ball
  // stays down.
  if (prefs().GetInt(keys::kMoney) < kPrice) {
    if (auto* controller = engine().FindObjectOfType<mechanics>()) controller->nomoneyf();
    return;
  }
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), -kPrice));
  // cont is a toggle: it closes the panel here because BlastEffect opened it with the same call.
  cont();
  RespawnAds();
}

void Respawn::Decline() {
  if (continueads) continueads->SetActive(false);
  if (player)
    if (auto* ballCollide = player->GetComponent<collide>()) ballCollide->GameOver();
}

}  // namespace tw
