/*
 * Each Update shows the number stored under kMoney as text.
 */
#include "run/balance_text.h"

#include "run/pref_keys.h"

namespace tw {

TW_REFLECT(BalanceText) { TW_FIELD(text); }

void BalanceText::Update() { ShowText(text, shown_.For(prefs().GetInt(keys::kMoney))); }

}  // namespace tw
