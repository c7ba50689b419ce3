#include "economy/double_power_timer.h"

#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "economy/countdown.h"
#include "economy/upgrade.h"
#include "run/track.h"

namespace tw {

TW_REFLECT(DoublePowerTimer) {
  TW_FIELD(DoublePower_btn);
  TW_FIELD(time);
  TW_FIELD(Seconds);
  TW_FIELD(MaxTime);
  TW_FIELD(Minutes);
  TW_OP(SetDoublePower);
}

namespace {
bool Running() { return prefs().GetInt(keys::kDoubleRunning) == 1; }

void SetButtonUsable(Button* button, bool usable) {
  if (button) button->interactable = usable;
}

void ShowDiamondIcon(bool shown) {
  if (auto* upgrades = engine().FindObjectOfType<Upgrade>())
    if (upgrades->DoubleChanceDiamondImg) upgrades->DoubleChanceDiamondImg->SetActive(shown);
}
}  // namespace

// The probability holder forgets the doubled chance at a relaunch; it is put back from here.
void DoublePowerTimer::Awake() {
  if (!Running()) return;
  SetButtonUsable(DoublePower_btn, false);
  ShowDiamondIcon(false);
  if (DoubleChanceSingleton::instance) DoubleChanceSingleton::instance->SetChanceDouble();
  Minutes = prefs().GetInt(keys::kDoubleLeft);
  Seconds = prefs().GetFloat(keys::kDoubleSeconds);
}

// The end is decided on the time left stored in the previous frame, so the chance ends in the
// frame after the counted time first rounds past MaxTime.
void DoublePowerTimer::Update() {
  if (!Running()) return;
  if (prefs().GetInt(keys::kDoubleLeft) < 0) {
    End();
    return;
  }
  Seconds += engine().deltaTime();
  prefs().SetFloat(keys::kDoubleSeconds, Seconds);
  Minutes = SecondsLeft(MaxTime, Seconds);
  prefs().SetInt(keys::kDoubleLeft, Minutes);
  ShowText(time, shown_.For(prefs().GetInt(keys::kDoubleLeft), [](long long left) {
    return "ACTIVE FOR " + MinutesAndSeconds(static_cast<int>(left));
  }));
}

void DoublePowerTimer::End() {
  if (time) time->text = kAvailableText;
  SetButtonUsable(DoublePower_btn, true);
  prefs().SetInt(keys::kDoubleRunning, 0);
  ShowDiamondIcon(true);
  if (DoubleChanceSingleton::instance) DoubleChanceSingleton::instance->SetChanceNormal();
}

void DoublePowerTimer::SetDoublePower() {
  prefs().SetFloat(keys::kDoubleSeconds, 0.0f);
  prefs().SetInt(keys::kDoubleLeft, 0);
  Seconds = 0;
  Minutes = 0;
  SetButtonUsable(DoublePower_btn, false);
  prefs().SetInt(keys::kDoubleRunning, 1);
  events::Send(events::kDoublePowerUpActivated);
}

}  // namespace tw
