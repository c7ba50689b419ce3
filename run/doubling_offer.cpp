/*
 * Runs the panel that offers to double a run's diamonds, with a message built from EarnedMoney,
 * and pays the fixed ad reward into the stored balance.
 */
#include "run/doubling_offer.h"

#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"

namespace tw {

TW_REFLECT_PART(mechanics, doubling_offer) {
  TW_FIELD(DoubleMoneyPanel);
  TW_FIELD(doubleMoneyvalue);
  TW_FIELD(DoubleIt);
  TW_OP(ToggleDoubleItBtnOn);
  TW_OP(ToggleDoubleItBtnOff);
  TW_OP(DoubleYourMoneyPanel);
  TW_OP(Add100);
  TW_OP(Reward);
}

std::string DoublingMessage(int earnedMoney) {
  // Widened before multiplying: 1,500,000,000 doubles to 3,000,000,000, which no longer fits a
  // 32-bit int.
  long long doubled = 2LL * earnedMoney;
  return "You've Collected " + std::to_string(earnedMoney) +
         " Diamonds, Do You Want To Double it and Increase it to " + std::to_string(doubled) +
         " By watching a Short Ad?";
}

void mechanics::ToggleDoubleItBtnOn() {
  if (DoubleIt) DoubleIt->interactable = true;
}

void mechanics::ToggleDoubleItBtnOff() {
  if (DoubleIt) DoubleIt->interactable = false;
}

void mechanics::DoubleYourMoneyPanel() {
  if (!DoubleMoneyPanel) return;
  // Tests real visibility, not the panel's own flag: a panel under a hidden parent counts as
  // closed and gets a fresh message.
  if (DoubleMoneyPanel->activeInHierarchy()) {
    DoubleMoneyPanel->SetActive(false);
    return;
  }
  if (doubleMoneyvalue) doubleMoneyvalue->text = DoublingMessage(EarnedMoney);
  DoubleMoneyPanel->SetActive(true);
}

// Exactly 100 in every scene and state: the reward never takes back the diamonds of earlier
// game overs.
void mechanics::Add100() {
  // The sum saturates, so a balance near the int limit stops there instead of wrapping negative;
  // 250 simply becomes 350.
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), kAdReward));
}

void mechanics::Reward() { Add100(); }

}  // namespace tw
