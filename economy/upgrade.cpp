/*
 * Sells one-second extensions of three power-ups and a doubled chance, all paid from the stored
 * diamond balance. The three extension methods share one path driven by constant rows: BuySecond
 * checks the balance and limit and stores the result, then SetStats redraws the panel and updates
 * the timers. Durations live in the preferences, not in this component, so storing must come
 * before the redraw.
 */
#include "economy/upgrade.h"

#include <array>

#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "economy/double_power_timer.h"
#include "platform/saturating.h"
#include "run/mechanics.h"
#include "run/power_ups.h"
#include "run/track.h"

namespace tw {

TW_REFLECT(Upgrade) {
  TW_FIELD(MagnetSlider);
  TW_FIELD(BoostSlider);
  TW_FIELD(MultiplierSlider);
  TW_FIELD(d1);
  TW_FIELD(d2);
  TW_FIELD(d3);
  TW_FIELD(dt1);
  TW_FIELD(dt2);
  TW_FIELD(dt3);
  TW_FIELD(DoubleChanceBtnText);
  TW_FIELD(PowerUpPanel);
  TW_FIELD(DoubleChanceDiamondImg);
  TW_FIELD(audioSRC);
  TW_FIELD(MaxMagnetDuration);
  TW_FIELD(MaxBoostDuration);
  TW_FIELD(MaxMultiplierDuration);
  TW_FIELD(DoubleChancesBtn);
  TW_FIELD(radial);
  TW_OP(SetStats);
  TW_OP(UpMagnet);
  TW_OP(UpBoost);
  TW_OP(UpMultiplier);
  TW_OP(ActivatePowerUpChances);
  TW_OP(TogglePowerUp);
}

namespace {

// One power-up's line on the panel. Note the numbering: text and group 2 are the multiplier's.
struct Row {
  FloatKey key;
  int cost;
  // Pointers to members let one constant row serve whichever Upgrade is passed in: u.*row.maximum
  // reads that panel's own limit.
  int Upgrade::*maximum;
  Slider* Upgrade::*slider;
  Text* Upgrade::*duration;
  GameObject* Upgrade::*group;
  const events::Event& event;
};

const Row kMagnet{keys::kMagnet,          Upgrade::kMagnetCost, &Upgrade::MaxMagnetDuration,
                  &Upgrade::MagnetSlider, &Upgrade::dt1,        &Upgrade::d1,
                  events::kUpMagnet};
const Row kMultiplier{keys::kMultiplier,
                      Upgrade::kMultiplierCost,
                      &Upgrade::MaxMultiplierDuration,
                      &Upgrade::MultiplierSlider,
                      &Upgrade::dt2,
                      &Upgrade::d2,
                      events::kUpMultiplier};
const Row kBoost{keys::kBoost,          Upgrade::kBoostCost, &Upgrade::MaxBoostDuration,
                 &Upgrade::BoostSlider, &Upgrade::dt3,       &Upgrade::d3,
                 events::kUpBoost};
const std::array<const Row*, 3> kRows = {&kMagnet, &kMultiplier, &kBoost};

void Play(Upgrade& u, const AudioClip& clip) {
  if (u.audioSRC) u.audioSRC->PlayOneShot(clip, 1.0f);
}

void NotEnoughDiamonds(Upgrade& u) {
  Play(u, u.fail);
  if (auto* shop = engine().FindObjectOfType<mechanics>()) shop->nomoneyf();
}

// The balance is tested before the maximum: at the maximum, too few diamonds still fail aloud.
void BuySecond(Upgrade& u, const Row& row) {
  if (prefs().GetInt(keys::kMoney) < row.cost) {
    NotEnoughDiamonds(u);
    return;
  }
  // A purchase at the maximum ends silently: no diamonds taken, no sound, no event.
  if (prefs().GetFloat(row.key) >= static_cast<float>(u.*row.maximum)) return;
  Play(u, u.cashin);
  prefs().SetFloat(row.key, prefs().GetFloat(row.key) + 1.0f);
  // The balance test above keeps this from going below zero: 200 diamonds less a magnet second's
  // 200 leaves 0.
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), -row.cost));
  u.SetStats();
  events::Send(row.event);
}

void ShowDuration(Upgrade& u, const Row& row) {
  float seconds = prefs().GetFloat(row.key);
  int maximum = u.*row.maximum;
  // 4 stored seconds with a maximum of 10 put the slider at 0.4.
  if (Slider* slider = u.*row.slider) slider->value = seconds / static_cast<float>(maximum);
  Text* duration = u.*row.duration;
  if (seconds < static_cast<float>(maximum)) {
    if (duration) duration->text = FormatValue(seconds) + "s";
    return;
  }
  // Reached at or above the maximum. The text shows the limit rather than the stored value, so 12
  // stored with a maximum of 10 reads "10 SECONDS".
  if (duration) duration->text = std::to_string(maximum) + " SECONDS";
  if (GameObject* group = u.*row.group) {
    if (GameObject* label = group->Child(0))
      if (auto* text = label->GetComponent<Text>()) text->text = "MAXED OUT!";
    // Nothing in this class shows the control again, which fits durations that only grow here.
    if (GameObject* control = group->Child(1)) control->SetActive(false);
  }
}

}  // namespace

void Upgrade::Start() { SetStats(); }

// Refreshes the panel, then hands the new durations to the power-up timers (which restarts any
// running power-up with its full, possibly longer, duration).
void Upgrade::SetStats() {
  for (const Row* row : kRows) ShowDuration(*this, *row);
  if (auto* timers = engine().FindObjectOfType<PowerUpManager>()) timers->UpdateTimers();
  // The ring is handed the three limits, not the current durations.
  if (radial) radial->SetProgressPower(MaxMagnetDuration, MaxBoostDuration, MaxMultiplierDuration);
}

void Upgrade::UpMagnet() { BuySecond(*this, kMagnet); }
void Upgrade::UpBoost() { BuySecond(*this, kBoost); }
void Upgrade::UpMultiplier() { BuySecond(*this, kMultiplier); }

// No test of a doubled chance already running: the timer keeps this button disabled meanwhile.
void Upgrade::ActivatePowerUpChances() {
  if (prefs().GetInt(keys::kMoney) < kDoubleChancePrice) {
    NotEnoughDiamonds(*this);
    return;
  }
  Play(*this, powerupChanceSFX);
  // The icon stays hidden until the timer's End shows it again.
  if (DoubleChanceDiamondImg) DoubleChanceDiamondImg->SetActive(false);
  if (DoubleChanceSingleton::instance) DoubleChanceSingleton::instance->SetChanceDouble();
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), -kDoubleChancePrice));
  // Restarts the count at zero and marks the chance as running, which is what makes the timer's
  // Update count. It also sends an event of its own, so a purchase that finds a timer reports two.
  if (auto* timer = engine().FindObjectOfType<DoublePowerTimer>()) timer->SetDoublePower();
  events::Send(events::kActivatePowerUpChances);
}

void Upgrade::TogglePowerUp() {
  if (!PowerUpPanel) return;
  PowerUpPanel->SetActive(!PowerUpPanel->activeInHierarchy());
}

}  // namespace tw
