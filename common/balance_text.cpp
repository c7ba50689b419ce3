/*
 * Polls the stored balance each frame; an unchanged number is not formatted again.
 */
#include "common/balance_text.h"

#include "common/pref_keys.h"

namespace tw {

TW_REFLECT(BalanceText) { TW_FIELD(text); }

void BalanceText::Update() { ShowText(text, shown_.For(prefs().GetInt(keys::kMoney))); }

}  // namespace tw
