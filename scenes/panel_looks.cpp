#include "scenes/panel_looks.h"

#include "common/pref_keys.h"
#include "scenes/ui.h"

namespace tw::scenes {

std::string PriceText(int price) { return price == 0 ? "FREE" : "\u25C6 " + std::to_string(price); }

void ShopTileLook::Update() {
  bool selected = prefs().GetInt(selectionKey) == number;
  bool owned = IsOwned(item);
  if (tile) tile->selected = selected;
  if (name) name->color = selected ? kDarkInk : kTextColor;
  if (!price) return;
  if (selected) {
    price->text = kSelectedText;
    price->color = kDarkInk;
  } else if (owned) {
    price->text = kOwnedText;
    price->color = kTextColor;
  } else {
    price->text = PriceText(item.price);
    price->color = prefs().GetInt(keys::kMoney) >= item.price ? kDiamondColor : kShortColor;
  }
}

void TabLook::Update() {
  for (auto& [tab, page] : tabs)
    if (tab && page) tab->selected = page->activeSelf();
}

void AffordableLook::Update() {
  if (!button) return;
  const ButtonStyle& now = prefs().GetInt(keys::kMoney) >= price ? style : shortStyle;
  ApplyStyle(*button, now);
  if (label) label->color = button->interactable ? now.text : now.disabledText;
}

AffordableLook& ShowAffordability(Button& button, int price, const ButtonStyle& style) {
  auto& look = button.gameObject->AddComponent<AffordableLook>();
  look.button = &button;
  look.price = price;
  look.style = style;
  look.shortStyle = kShortButton;
  return look;
}

void BestScoreText::Start() {
  if (text) text->text = "BEST " + std::to_string(prefs().GetInt(keys::kHighScore));
}

}  // namespace tw::scenes
