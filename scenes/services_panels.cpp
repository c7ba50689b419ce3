/*
 * Puts the ad, review and sharing components on one object per scene and lays out the buttons that
 * call them. In the run scene that object comes first, because the results buttons and the
 * doubling panel capture pointers to its components. The run controller, results panel and layers
 * in `g` must exist by then, since the builders use them at once.
 */
#include "scenes/services_panels.h"

#include "run/doubling_offer.h"
#include "run/mechanics.h"
#include "scenes/layout.h"
#include "scenes/ui.h"
#include "services/ad_manager.h"
#include "services/iar.h"
#include "services/share_my_score.h"

namespace tw::scenes {

namespace {

// One object carries the services of a scene: ads, the review prompt and sharing.
SceneServices BuildServicesObject(Engine& e) {
  GameObject& services = e.CreateObject("Services");
  return {&services.AddComponent<ad_manager>(), &services.AddComponent<IAR>(),
          &services.AddComponent<ShareMyScore>()};
}

void BuildDoublingPanel(Engine& e, GameObjects& g, ad_manager& ads) {
  Image& panel = AddWindow(e, g.layers.panels, "DoubleMoneyPanel", {90, 620, 900, 680});
  GameObject* p = panel.gameObject;
  // The rows are cut from the card's own rectangle, so the widgets are placed in canvas
  // coordinates, like the window itself: message, ad button, close button.
  std::vector<Box> rows = Box(panel.rect).Inset(60, 40).Rows({kRest, 140, kThumb}, 30);
  mechanics* controller = g.controller;
  controller->doubleMoneyvalue =
      &AddText(e, p, "DoubleMoneyValue", DoublingMessage(0), rows[0], 50);
  // Filling in the ads member alone is enough, because WatchAd reads nothing else.
  AddButton(e, p, "DoubleMoneyWatchAd", "WATCH AD", rows[1].Inset(90, 0), WatchAd({&ads}),
            kAdButton)
      .fontSize = 52;
  AddButton(
      e, p, "DoubleMoneyClose", "CLOSE", rows[2].Inset(190, 0),
      [controller] { controller->DoubleYourMoneyPanel(); }, kQuietButton);
  // The card and the dimming behind it are two images on this one object, so switching it off
  // hides both.
  p->SetActive(false);
  controller->DoubleMoneyPanel = p;
  ads.doubleD = p;
}

// The doubling offer and the two shares, in the rows the results panel keeps for them.
void BuildResultsButtons(Engine& e, GameObjects& g, ShareMyScore& share) {
  mechanics* controller = g.controller;
  Button& doubleIt = AddButton(
      e, g.resultsPanel, "DoubleItButton", "DOUBLE YOUR DIAMONDS", g.results.doubling,
      [controller] { controller->DoubleYourMoneyPanel(); }, kAdButton);
  doubleIt.fontSize = 44;
  doubleIt.interactable = false;  // armed at game over
  controller->DoubleIt = &doubleIt;
  ShareMyScore* sharer = &share;
  AddButton(e, g.resultsPanel, "ShareButton", "SHARE", g.results.share, [sharer] {
    sharer->SherScore();
  }).fontSize = 40;
  AddButton(e, g.resultsPanel, "ShareTextButton", "SHARE TEXT", g.results.shareText, [sharer] {
    sharer->SherScoreWithoutSS();
  }).fontSize = 36;
}

}  // namespace

// Copies the pointer out of `services`, so the callback does not depend on the struct, which may
// be a temporary. The ad manager itself must outlive the button; with a null pointer a press does
// nothing.
std::function<void()> WatchAd(const SceneServices& services) {
  ad_manager* ads = services.ads;
  return [ads] {
    if (ads) ads->ShowRewardAd();
  };
}

SceneServices BuildServicesPanels(Engine& e, GameObjects& g) {
  SceneServices services = BuildServicesObject(e);
  BuildResultsButtons(e, g, *services.share);
  BuildDoublingPanel(e, g, *services.ads);
  return services;
}

SceneServices BuildMainMenuServices(Engine& e, const MenuObjects& menu) {
  SceneServices services = BuildServicesObject(e);
  AddButton(e, menu.layers.hud, "FreeDiamondsAd", "+100  WATCH AD", menu.freeDiamonds,
            WatchAd(services), kAdButton)
      .fontSize = 44;
  return services;
}

}  // namespace tw::scenes
