#include "economy/reward.h"

#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "economy/countdown.h"
#include "platform/saturating.h"

namespace tw {

TW_REFLECT(reward) {
  TW_FIELD(rewardbtn);
  TW_FIELD(time);
  TW_FIELD(Seconds);
  TW_FIELD(Minutes);
  TW_FIELD(IsActive);
  TW_FIELD(TotalSec);
  TW_FIELD(TotalMin);
  TW_OP(GetReward);
}

namespace {
bool Waiting() { return prefs().GetInt(keys::kRewardWaiting) == 1; }
}  // namespace

// A wait that was running when the scene closed goes on from where it stopped; a ready button
// keeps the scene's own look.
void reward::Awake() {
  if (!Waiting()) return;
  if (rewardbtn) rewardbtn->interactable = false;
  Minutes = prefs().GetInt(keys::kRewardLeft);
  Seconds = prefs().GetFloat(keys::kRewardSeconds);
}

// The end is decided on the time left stored in the previous frame: the button is ready in the
// frame after the counted time first rounds past the wait, once more than 300.5 s are counted.
void reward::Update() {
  if (!Waiting()) return;
  if (prefs().GetInt(keys::kRewardLeft) < 0) {
    if (time) time->text = kReadyText;
    if (rewardbtn) rewardbtn->interactable = true;
    prefs().SetInt(keys::kRewardWaiting, 0);
    return;
  }
  Seconds += engine().deltaTime();
  prefs().SetFloat(keys::kRewardSeconds, Seconds);
  Minutes = SecondsLeft(kWaitSeconds, Seconds);
  prefs().SetInt(keys::kRewardLeft, Minutes);
  ShowText(time, shown_.For(prefs().GetInt(keys::kRewardLeft), [](long long left) {
    return MinutesAndSeconds(static_cast<int>(left));
  }));
}

void reward::GetReward() {
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), kDiamonds));
  prefs().SetFloat(keys::kRewardSeconds, 0.0f);
  prefs().SetInt(keys::kRewardLeft, 0);
  Seconds = 0;
  Minutes = 0;
  if (rewardbtn) rewardbtn->interactable = false;
  prefs().SetInt(keys::kRewardWaiting, 1);
  events::Send(events::kReward);
}

}  // namespace tw
