/*
 * Turns the ball's contacts into the course of a run. A solid hit on an enemy object plays the
 * crash effects at once, then a routine waits and leads either to the continue offer or to
 * GameOver, depending on CanCont. Trigger contacts collect diamonds, start power-ups or smash
 * obstacles without a crash. Diamonds gather in money and join the stored balance in GameOver,
 * while ballDown_ stays true from the crash until ReviveStable.
 */
#include "run/collide.h"

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "run/power_ups.h"

namespace tw {

TW_REFLECT(collide) {
  TW_FIELD(ball);
  TW_FIELD(panel);
  TW_FIELD(player2);
  TW_FIELD(gameovercnt);
  TW_FIELD(Blast);
  TW_FIELD(hitParticle);
  TW_FIELD(src);
  TW_FIELD(boostSFXsrc);
  TW_FIELD(cointxt);
  TW_FIELD(cointxtf);
  TW_FIELD(cointxttotal);
  TW_FIELD(CanCont);
  TW_FIELD(money);
  TW_OP(GameOver);
  TW_OP(ReviveStable);
  TW_OP(VibrateD);
}

namespace {
void Vibrate() {
  if (Device* device = services().device) device->Vibrate();
}
std::string Number(int v) { return std::to_string(v); }
}  // namespace

void collide::Play(const AudioClip& clip, float volume) {
  if (src) src->PlayOneShot(clip, volume);
}

void collide::SetBallMeshShown(bool shown) {
  if (!ball) return;
  if (auto* mesh = ball->GetComponent<MeshRenderer>()) mesh->enabled = shown;
}

void collide::SetTrail(bool on) {
  if (!player2) return;
  if (auto* trail = player2->GetComponent<TrailRenderer>()) trail->enabled = on;
}

// Obstacles arrive here while the ball is solid. During a boost or the grace period the ball is a
// trigger, and OnTriggerEnter handles them instead.
void collide::OnCollisionEnter(GameObject& other) {
  if (other.tag != names::kEnemyTag) return;
  ballDown_ = true;
  RigidBody* body = ball ? ball->GetComponent<RigidBody>() : nullptr;
  if (body) body->constraints = Constraints::FreezePosition();
  Play(pop, 1.0f);
  Vibrate();
  SetBallMeshShown(false);
  if (auto* movement = gameObject->GetComponent<PlayerMovement>()) {
    movement->enabled = false;
    // Disabling the component is not enough: PlayerMovement::ctrl writes the slider's value to the
    // ball without looking at enabled, so the slider is locked too.
    movement->HoldSteering(true);
  }
  if (Blast && ball) {
    Blast->SetPosition(ball->position() + Vec3{0, 0.5f, 0});
    if (auto* effect = Blast->GetComponent<ParticleEffect>()) effect->Play();
  }
  if (auto* manager = engine().FindObjectOfType<PowerUpManager>())
    if (manager->Magnet) manager->Magnet->SetActive(false);
  Play(hitSFX, kHitVolume);
  if (hitParticle) hitParticle->Play();
  StartRoutine(BlastEffect(&other));
}

// The crash pause; the routine belongs to this component, whose object stays active until the
// pause is over.
Routine collide::BlastEffect(Handle<GameObject> obstacle) {
  co_await wait_seconds{kCrashPause};
  // The first crash finds CanCont at 0 and goes on to the offer, which raises it to 1; the next
  // crash ends the run here.
  if (CanCont != 0) {
    GameOver();
    co_return;
  }
  auto* controller = engine().FindObjectOfType<mechanics>();
  if (controller) controller->Setglass();
  if (auto* offer = engine().FindObjectOfType<Respawn>()) offer->cont();
  if (ball) {
    ball->SetActive(false);
    if (auto* body = ball->GetComponent<RigidBody>())
      body->constraints = Constraints::FreezeRotation();
  }
  if (controller) {
    controller->HighScore();
    controller->Scorepanel();
  }
  if (cointxtf) cointxtf->text = Number(money);
  // The run's diamonds are not in the balance yet: with 500 stored and 37 collected, this shows
  // 500, and GameOver later shows 537.
  if (cointxttotal) cointxttotal->text = Number(prefs().GetInt(keys::kMoney));
  // Clears the obstacle out of a revived ball's way; the handle is checked because the object may
  // be gone after the pause.
  if (GameObject* hit = obstacle.get()) hit->SetActive(false);
  ++CanCont;
}

void collide::OnTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag;
  if (tag == names::kDiamondTag) CollectedDiamond(other);
  if (tag == names::kEnemyTag) {
    Play(hitSFX, kHitVolume);
    if (hitParticle) hitParticle->Play();
    other.SetActive(false);
  }
  auto* manager = engine().FindObjectOfType<PowerUpManager>();
  if (tag == names::kMagnetPickupTag) {
    Play(powerup, 1.0f);
    if (other.parent()) other.parent()->SetActive(false);
    if (manager) manager->ActivateMagnet();
  }
  if (tag == names::kMultiplierPickupTag) {
    Play(powerup, 1.0f);
    other.SetActive(false);
    if (manager) manager->ActivateMultiplier();
  }
  if (tag == names::kBoostPickupTag) {
    Play(powerup, 1.0f);
    if (other.parent()) other.parent()->SetActive(false);
    if (manager) manager->ActivateBoost();
    if (boostSFXsrc) boostSFXsrc->Play();
  }
}

void collide::CollectedDiamond(GameObject& diamond) {
  Play(coin, kHitVolume);
  diamond.SetActive(false);
  ++money;
  // This count is stored with each diamond, so unlike kMoney it does not wait for the run to reach
  // GameOver.
  prefs().SetInt(keys::kGems, SaturatingAdd(prefs().GetInt(keys::kGems), 1));
}

void collide::Update() {
  if (panel && !panel->activeSelf()) ShowText(cointxt, runText_.For(money));
  ShowText(cointxttotal, balanceText_.For(prefs().GetInt(keys::kMoney)));
}

// Reached from BlastEffect once the continue is used up, and from Respawn::Decline when the offer
// is refused. Without a controller its steps are skipped, but the balance and the game-over count
// are still stored.
void collide::GameOver() {
  auto* controller = engine().FindObjectOfType<mechanics>();
  if (controller) controller->Setglass();
  Play(pop, 1.0f);
  Vibrate();
  if (panel) panel->SetActive(true);
  if (auto* movement = gameObject->GetComponent<PlayerMovement>()) movement->enabled = false;
  if (ball) ball->SetActive(false);
  if (controller && controller->score) controller->score->enabled = false;
  SetTrail(false);
  if (controller) {
    controller->HighScore();
    controller->Scorepanel();
    // Must be set before the button is enabled, since DoubleYourMoneyPanel builds its message from
    // EarnedMoney.
    controller->EarnedMoney = money;
    controller->ToggleDoubleItBtnOn();
  }
  if (cointxtf) cointxtf->text = Number(money);
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), money));
  if (cointxttotal) cointxttotal->text = Number(prefs().GetInt(keys::kMoney));
  // Keeps the count from before this game over: a stored 3 leaves 3 here and 4 in the preferences.
  gameovercnt = prefs().GetInt(keys::kAd);
  prefs().SetInt(keys::kAd, SaturatingAdd(gameovercnt, 1));
  if (controller) controller->SetGameOverTexts();
  runEnded.Raise();
}

// CanCont is left as it is, which is what holds a run to one continue.
void collide::ReviveStable() {
  ballDown_ = false;
  SetBallMeshShown(true);
  SetTrail(true);
}

void collide::VibrateD() { Vibrate(); }

}  // namespace tw
