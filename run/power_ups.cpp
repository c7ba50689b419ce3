/*
 * Runs the three timed power-ups and the diamonds' flight to the magnet. Activating a power-up
 * switches its effect on and sets its flag; the manager's update then counts the time down on a
 * slider and, once it has run out, undoes the effect and refills the timer for the next pickup.
 * Durations come from the stored preferences at start, so one stored later needs another
 * UpdateTimers call. A diamond touched by the magnet's volume moves itself each frame and reports
 * to the ball's collide component on arrival.
 */
#include "run/power_ups.h"

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "run/player_movement.h"

namespace tw {

TW_REFLECT(PowerUpManager) {
  TW_FIELD(MagnetTime);
  TW_FIELD(MultiplierTime);
  TW_FIELD(BoostTime);
  TW_FIELD(MagnetTimer);
  TW_FIELD(MultiplierTimer);
  TW_FIELD(BoostTimer);
  TW_FIELD(isMagnetOn);
  TW_FIELD(isMultiplierOn);
  TW_FIELD(isBoostOn);
  TW_FIELD(MagnetSlider);
  TW_FIELD(MultiplierSlider);
  TW_FIELD(BoostSlider);
  TW_FIELD(Magnet);
  TW_FIELD(Boost);
  TW_OP(UpdateTimers);
  TW_OP(ActivateMagnet);
  TW_OP(ActivateMultiplier);
  TW_OP(ActivateBoost);
}

namespace {
void ShowSlider(Slider* slider, bool shown) {
  if (slider) slider->gameObject->SetActive(shown);
}
void SetSliderValue(Slider* slider, float value) {
  if (slider) slider->value = value;
}
}  // namespace

void PowerUpManager::Start() { UpdateTimers(); }

// Loading the durations also refills the time left, so a call during a running power-up restarts
// its count-down. With a stored duration of zero, an activated effect ends at the next update.
void PowerUpManager::UpdateTimers() {
  MagnetTimer = MagnetTime = prefs().GetFloat(keys::kMagnet);
  BoostTimer = BoostTime = prefs().GetFloat(keys::kBoost);
  MultiplierTimer = MultiplierTime = prefs().GetFloat(keys::kMultiplier);
}

void PowerUpManager::ActivateMagnet() {
  // Only a pickup during a running magnet needs the refill; otherwise UpdateTimers or EndMagnet
  // has left the timer full. Time does not add up: with 3 of 10 seconds left it goes back to 10,
  // not to 13.
  if (isMagnetOn) MagnetTimer = MagnetTime;
  if (Magnet) Magnet->SetActive(true);
  ShowSlider(MagnetSlider, true);
  isMagnetOn = true;
}

void PowerUpManager::ActivateMultiplier() {
  if (isMultiplierOn) MultiplierTimer = MultiplierTime;
  auto* controller = engine().FindObjectOfType<mechanics>();
  if (controller) controller->isScoreMultiplierActive = true;
  ShowSlider(MultiplierSlider, true);
  if (controller) controller->FastScoreTextOn();
  isMultiplierOn = true;
}

void PowerUpManager::ActivateBoost() {
  if (isBoostOn) BoostTimer = BoostTime;
  if (auto* movement = engine().FindObjectOfType<PlayerMovement>()) movement->BoostOn();
  if (Boost) Boost->SetActive(true);
  ShowSlider(BoostSlider, true);
  isBoostOn = true;
}

// Timer holds references, so the subtraction lands in the manager's own field although `t` is
// passed by value. With 0.01 s left and a 0.016 s frame, the timer drops to -0.006 and the result
// is still false; the next frame returns true.
bool PowerUpManager::CountDown(Timer t) {
  if (!t.on) return false;
  if (t.timer > 0) {
    t.timer -= engine().deltaTime();
    SetSliderValue(t.slider, t.time > 0 ? t.timer / t.time : 0);
    return false;
  }
  return true;  // ends one frame after the count-down crossed zero
}

void PowerUpManager::Update() {
  if (CountDown({MagnetTime, MagnetTimer, isMagnetOn, MagnetSlider})) EndMagnet();
  if (CountDown({MultiplierTime, MultiplierTimer, isMultiplierOn, MultiplierSlider}))
    EndMultiplier();
  if (CountDown({BoostTime, BoostTimer, isBoostOn, BoostSlider})) EndBoost();
}

void PowerUpManager::EndMagnet() {
  if (Src) Src->PlayOneShot(PowerUpFinished, kFinishedVolume);
  ShowSlider(MagnetSlider, false);
  if (Magnet) Magnet->SetActive(false);
  // Set back to full while hidden, so the next activation does not open on the old, empty value.
  SetSliderValue(MagnetSlider, 1);
  isMagnetOn = false;
  MagnetTimer = MagnetTime;
}

void PowerUpManager::EndMultiplier() {
  if (Src) Src->PlayOneShot(PowerUpFinished, kFinishedVolume);
  ShowSlider(MultiplierSlider, false);
  auto* controller = engine().FindObjectOfType<mechanics>();
  if (controller) {
    controller->isScoreMultiplierActive = false;
    controller->FastScoreTextOff();
  }
  SetSliderValue(MultiplierSlider, 1);
  isMultiplierOn = false;
  MultiplierTimer = MultiplierTime;
}

void PowerUpManager::EndBoost() {
  if (Src) Src->PlayOneShot(PowerUpFinished, kFinishedVolume);
  ShowSlider(BoostSlider, false);
  if (Boost) Boost->SetActive(false);
  // The ball's movement is found even while the ball is hidden: its component is switched off
  // at a crash, but its boost still has to end.
  auto* movement =
      static_cast<PlayerMovement*>(engine().FindComponentByType(typeid(PlayerMovement), true));
  if (movement) movement->BoostOff();
  if (auto* ballCollide =
          static_cast<collide*>(engine().FindComponentByType(typeid(collide), true)))
    if (ballCollide->boostSFXsrc) ballCollide->boostSFXsrc->Stop();
  SetSliderValue(BoostSlider, 1);
  isBoostOn = false;
  BoostTimer = BoostTime;
}

TW_REFLECT(Magnet) { TW_FIELD(Player); }
void Magnet::Update() {
  if (Player) gameObject->SetPosition(Player->position());
}

TW_REFLECT(Boost) { TW_FIELD(Player); }
void Boost::Update() {
  if (Player) gameObject->SetPosition(Player->position());
}

TW_REFLECT(Attract) {
  TW_FIELD(collision);
  TW_FIELD(moving);
  TW_FIELD(speed);
  TW_FIELD(acceleration);
}

void Attract::OnTriggerEnter(GameObject& other) {
  if (other.tag != names::kMagnetFieldTag) return;
  collision = &other;
  if (moving) return;
  moving = true;
  // Hooks() answers from `moving`, so the flag must be set before this call, which makes the
  // engine start calling Update.
  engine().HooksChanged(*this);
}

void Attract::Update() {
  if (!moving || !collision) return;
  // Grows per frame, not per second: 120 becomes 121.2 on the first pulled frame and doubles after
  // about 70.
  speed *= acceleration;
  // A diamond with a parent takes the whole parent along, yet the diamond itself is what gets
  // collected.
  GameObject* body = gameObject->parent() ? gameObject->parent() : gameObject;
  Vec3 target = collision->position();
  body->SetPosition(MoveTowards(body->position(), target, speed * engine().deltaTime()));
  if (Distance(body->position(), target) < 1.0f)
    if (auto* ballCollide = engine().FindObjectOfType<collide>())
      ballCollide->CollectedDiamond(*gameObject);
}

void PowerUpRadial::SetProgressPower(int maxM, int maxB, int max2x) {
  auto* image = gameObject->GetComponent<Image>();
  if (!image) return;
  float owned = prefs().GetFloat(keys::kMagnet) + prefs().GetFloat(keys::kBoost) +
                prefs().GetFloat(keys::kMultiplier);
  // Durations of 10, 10 and 10 against maxima of 20 each fill half the image. The maxima must not
  // add up to zero.
  image->fillAmount = owned / static_cast<float>(maxM + maxB + max2x);
}

TW_REFLECT(PowerUpRadial) { TW_OP(SetProgressPower); }

}  // namespace tw
