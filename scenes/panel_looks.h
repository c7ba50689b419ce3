#pragma once
// Components that keep a panel's looks in step with the store while it is shown: what a shop
// tile says about its item, which tab is open, whether a price can be paid, the best score.
// They change only how things look; what a press does stays with the game's own components.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "run/collide.h"
#include "run/purchase.h"
#include "scenes/ui_palette.h"

namespace tw {
class mechanics;
}

namespace tw::scenes {

inline constexpr char kOwnedText[] = "OWNED";
inline constexpr char kSelectedText[] = "SELECTED";

// "◆ 500", or "FREE".
std::string PriceText(int price);

// A shop tile: SELECTED (and the tile in its selected look) for the stored choice, OWNED for
// the others the player has, else the price, in the warning colour while the balance is short.
class ShopTileLook : public ComponentBase<ShopTileLook> {
 public:
  ShopItem item;
  IntKey selectionKey{""};  // "mat", "rmat" or "bgmat"
  int number = 0;           // the value of selectionKey that selects this tile
  Button* tile = nullptr;
  Text* name = nullptr;
  Text* price = nullptr;
  void Update() override;
};

// The shop's tabs: the tab whose page is open looks selected.
class TabLook : public ComponentBase<TabLook> {
 public:
  std::vector<std::pair<Button*, GameObject*>> tabs;  // a tab and the page it opens
  void Update() override;
};

// A button that costs diamonds: in its `shortStyle` while the balance is below `price`. It stays
// pressable, since a press with too little opens the not-enough-diamonds panel.
class AffordableLook : public ComponentBase<AffordableLook> {
 public:
  Button* button = nullptr;
  Text* label = nullptr;  // the button's letters when they are a text of their own
  int price = 0;
  ButtonStyle style, shortStyle;
  void Update() override;
};

// Gives `button` the short look while the balance is below `price`, `style` otherwise.
AffordableLook& ShowAffordability(Button& button, int price, const ButtonStyle& style);

// The continue offer's context: "YOU HAVE ◆ 100", and while that cannot pay the price, how many
// more are needed and, when the run's own diamonds would make it up, that they only reach the
// balance once the run is over.
class OfferBalanceLines : public ComponentBase<OfferBalanceLines> {
 public:
  int price = 0;
  const int* runDiamonds = nullptr;  // picked up in this run, not in the balance yet
  Text* balance = nullptr;
  Text* shortfall = nullptr;
  Text* why = nullptr;
  // The balance sits above the reasons when they show, else in the middle of the room they
  // share, so that no gap opens under it.
  Rect balanceWithReasons, balanceAlone;
  void Update() override;
};

// "NEW BEST!" over the results when the run's final score beats the best it started with.
class NewBestBanner : public ComponentBase<NewBestBanner> {
 public:
  mechanics* controller = nullptr;
  GameObject* banner = nullptr;
  GameObject* title = nullptr;  // hidden while the banner stands in its place
  void Start() override;
  void Update() override;

 private:
  int bestBefore_ = 0;
};

// The results' score counts up from 0 when the panel opens, then reads exactly what the score
// line says. The score line itself, which the game's rules write (and scripts read), is not
// drawn: this display stands in its place.
class ScoreCountUp : public ComponentBase<ScoreCountUp> {
 public:
  static constexpr float kSeconds = 0.9f;
  mechanics* controller = nullptr;
  Text* line = nullptr;  // the score line, as the rules write it
  Text* shown = nullptr;
  void OnActivated() override { elapsed_ = 0; }
  void Update() override;

 private:
  float elapsed_ = 0;
};

// The results' figure of the run's diamonds: what the run's own label says, and once a doubling
// has been paid (the doubling's button is off on the results) twice the run's diamonds, labelled
// DOUBLED, since that is what the run paid into the balance. The run's own label,
// which the game's rules write, is not drawn: this display stands in its place.
class RunDiamondsFigure : public ComponentBase<RunDiamondsFigure> {
 public:
  mechanics* controller = nullptr;
  Text* runLabel = nullptr;  // the run's diamonds, as the rules write them
  Text* shown = nullptr;
  Text* caption = nullptr;
  std::string captionText, doubledCaptionText;
  void Update() override;
};

// Hides HUD objects while a panel over them is shown: a figure shows once (the run's diamonds
// on the results, not also in the HUD's corner), and a button that does nothing there (the II
// button under the continue offer and the results) does not show at all.
class HiddenUnder : public ComponentBase<HiddenUnder> {
 public:
  std::vector<GameObject*> panels;  // any one of them shown hides them
  const collide* crash = nullptr;   // when set, so does its ball being down
  std::vector<GameObject*> hidden;
  void Update() override;
};

// "BEST 123" from the store, set when the scene starts.
class BestScoreText : public ComponentBase<BestScoreText> {
 public:
  Text* text = nullptr;
  void Start() override;
};

}  // namespace tw::scenes
