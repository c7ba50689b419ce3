/*
 * Holds the steps the shop pages share: ownership test, payment, selection marks and tab
 * switching. The price is taken before the caller's function stores the item, and the event goes
 * out last.
 */
#include "run/purchase.h"

#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"

namespace tw {

bool IsOwned(const ShopItem& item) {
  return !item.ownershipKey || prefs().GetInt(*item.ownershipKey) != 0;
}

bool Purchase(mechanics& shop, const ShopItem& item, const std::function<void()>& storeItem) {
  if (prefs().GetInt(keys::kMoney) < item.price) {
    shop.nomoneyf();
    return false;
  }
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), -item.price));
  storeItem();
  if (item.event) events::Send(*item.event);
  return true;
}

void SetMarkShown(const std::vector<Image*>& marks, size_t index, bool shown) {
  if (index < marks.size() && marks[index]) marks[index]->gameObject->SetActive(shown);
}

void ShowOnlyMark(const std::vector<Image*>& marks, size_t index) {
  // Hiding comes first, so an index past the end leaves every mark hidden.
  for (size_t i = 0; i < marks.size(); ++i)
    if (i != index) SetMarkShown(marks, i, false);
  SetMarkShown(marks, index, true);
}

void OpenShopTab(GameObject* own, GameObject* other1, GameObject* other2) {
  if (!own) return;
  // Tested before anything is hidden, so closing the open page leaves the other two as they were.
  if (own->activeSelf()) {
    own->SetActive(false);
    return;
  }
  for (GameObject* other : {other1, other2})
    if (other) other->SetActive(false);
  own->SetActive(true);
}

}  // namespace tw
