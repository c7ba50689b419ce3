#pragma once
// How every shop purchase goes: read the balance; with too little, toggle the not-enough-diamonds
// panel and change nothing; otherwise take the price, store what was bought, then report it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/analytics_events.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace tw {

class mechanics;

// A look on sale: owned from the first launch when it has no `ownershipKey`.
struct ShopItem {
  std::optional<IntKey> ownershipKey;
  int price = 0;
  const events::Event* event = nullptr;  // reported when the item is bought
};

bool IsOwned(const ShopItem& item);

// Charges the item's price and runs `storeItem` to write the item's keys, then reports the
// purchase. A balance equal to the price is enough. With less, `shop`'s not-enough-diamonds panel
// is toggled, nothing is written and the result is false.
bool Purchase(mechanics& shop, const ShopItem& item, const std::function<void()>& storeItem);

// Shows entry `index` of a list of marks and hides every other one.
void ShowOnlyMark(const std::vector<Image*>& marks, size_t index);
void SetMarkShown(const std::vector<Image*>& marks, size_t index, bool shown);

// The shop window's tab rule: pressing a tab opens its page alone; pressing the tab of the page
// that is open closes it.
void OpenShopTab(GameObject* own, GameObject* other1, GameObject* other2);

}  // namespace tw
