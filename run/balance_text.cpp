#include "run/balance_text.h"

#include "run/pref_keys.h"

namespace tw {

TW_REFLECT(BalanceText) { TW_FIELD(text); }

void BalanceText::Update() {
  if (text) text->text = std::to_string(prefs().GetInt(keys::kMoney));
}

}  // namespace tw
