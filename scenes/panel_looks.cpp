/*
 * Rereads the stored balance and choices, or the state of the run and its panels, every frame and
 * rewrites texts, colours and active flags from them, so no purchase or reward has to notify a
 * panel. The stored best is read once, in Start. Parts are wired from outside and checked for
 * null, so a panel may leave some out.
 */
#include "scenes/panel_looks.h"

#include <algorithm>
#include <cmath>

#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "scenes/ui.h"

namespace tw::scenes {

std::string PriceText(int price) { return price == 0 ? "FREE" : "\u25C6 " + std::to_string(price); }

void ShopTileLook::Update() {
  bool selected = prefs().GetInt(selectionKey) == number;
  bool owned = IsOwned(item);
  if (tile) tile->selected = selected;
  if (name) name->color = selected ? kDarkInk : kTextColor;
  if (!price) return;
  // Selected is tested before owned, so an owned item that is also the stored choice reads
  // SELECTED.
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

void OfferBalanceLines::Update() {
  const int money = prefs().GetInt(keys::kMoney);
  const bool short_ = money < price;
  if (balance) {
    balance->text = "YOU HAVE \u25C6 " + std::to_string(money);
    balance->rect = short_ ? balanceWithReasons : balanceAlone;
  }
  if (shortfall) {
    shortfall->gameObject->SetActive(short_);
    shortfall->text = "\u25C6 " + std::to_string(price - money) + " SHORT: WATCH THE AD INSTEAD";
  }
  // The reason shows only when the run's diamonds close the gap: at a price of 500 with 100
  // stored, 450 picked up is enough (550), 300 is not.
  const bool runWouldPay = runDiamonds && short_ && money + *runDiamonds >= price;
  if (why) why->gameObject->SetActive(runWouldPay);
}

AffordableLook& ShowAffordability(Button& button, int price, const ButtonStyle& style) {
  auto& look = button.gameObject->AddComponent<AffordableLook>();
  look.button = &button;
  look.price = price;
  look.style = style;
  look.shortStyle = kShortButton;
  return look;
}

// Kept from Start, so that a best stored later in the run cannot hide the banner. An equal score
// is no new best.
void NewBestBanner::Start() { bestBefore_ = prefs().GetInt(keys::kHighScore); }

void NewBestBanner::Update() {
  const bool newBest = controller && FinalScore(controller->Scr) > bestBefore_;
  if (banner) banner->SetActive(newBest);
  if (title) title->SetActive(!newBest);
}

void ScoreCountUp::Update() {
  if (!line || !shown) return;
  elapsed_ += engine().deltaTime();
  const float t = std::min(elapsed_ / kSeconds, 1.0f);
  if (t >= 1 || !controller) {
    shown->text = line->text;
    return;
  }
  // Fast at first, slowing down towards the score.
  const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
  // Half way through the time eased is 0.875, so a score of 200 reads 175.
  const int counted = static_cast<int>(std::lround(eased * FinalScore(controller->Scr)));
  shown->text = "SCORE : " + std::to_string(counted);
}

void RunDiamondsFigure::Update() {
  if (!runLabel || !shown) return;
  // The switched-off button is what tells that the doubling was paid.
  const bool doubled = controller && controller->DoubleIt && !controller->DoubleIt->interactable;
  shown->text = doubled ? std::to_string(2LL * controller->EarnedMoney) : runLabel->text;
  if (caption) caption->text = doubled ? doubledCaptionText : captionText;
}

void HiddenUnder::Update() {
  bool covered = false;
  for (GameObject* panel : panels) covered = covered || (panel && panel->activeInHierarchy());
  covered = covered || (crash && crash->BallDown());
  // Written every frame, so another component's SetActive on these objects lasts only until the
  // next Update.
  for (GameObject* o : hidden)
    if (o) o->SetActive(!covered);
}

void BestScoreText::Start() {
  if (text) text->text = "BEST " + std::to_string(prefs().GetInt(keys::kHighScore));
}

}  // namespace tw::scenes
