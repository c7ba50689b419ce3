#include "scenes/services_panels.h"

#include "economy/doubling_offer.h"
#include "run/mechanics.h"
#include "scenes/ui.h"
#include "services/ad_manager.h"
#include "services/iar.h"
#include "services/share_my_score.h"

namespace tw::scenes {

namespace {

constexpr Color kShareBlue{0.25f, 0.45f, 0.9f, 1};

// One object carries the services of a scene: ads, the review prompt and sharing.
GameObject& BuildServicesObject(Engine& e) {
  GameObject& services = e.CreateObject("Services");
  services.AddComponent<ad_manager>();
  services.AddComponent<IAR>();
  services.AddComponent<ShareMyScore>();
  return services;
}

void BuildDoublingPanel(Engine& e, GameObjects& g, ad_manager& ads) {
  Image& panel = AddPanel(e, g.layers.panels, "DoubleMoneyPanel", {90, 620, 900, 680},
                          {0.08f, 0.1f, 0.18f, 0.97f});
  GameObject* p = panel.gameObject;
  mechanics* controller = g.controller;
  controller->doubleMoneyvalue =
      &AddText(e, p, "DoubleMoneyValue", DoublingMessage(0), {130, 660, 820, 300}, 50);
  AddButton(e, p, "DoubleMoneyWatchAd", "WATCH AD", {240, 1000, 600, 140}, ShowRewardedAd, kAdGold);
  AddButton(
      e, p, "DoubleMoneyClose", "CLOSE", {340, 1160, 400, 100},
      [controller] { controller->DoubleYourMoneyPanel(); }, kQuietGrey);
  p->SetActive(false);
  controller->DoubleMoneyPanel = p;
  ads.doubleD = p;
}

void BuildResultsButtons(Engine& e, GameObjects& g, ShareMyScore& share) {
  mechanics* controller = g.controller;
  Button& doubleIt = AddButton(
      e, g.resultsPanel, "DoubleItButton", "DOUBLE YOUR DIAMONDS", {190, 850, 700, 110},
      [controller] { controller->DoubleYourMoneyPanel(); }, kAdGold);
  doubleIt.fontSize = 38;
  doubleIt.interactable = false;  // armed at game over
  controller->DoubleIt = &doubleIt;
  ShareMyScore* sharer = &share;
  AddButton(
      e, g.resultsPanel, "ShareButton", "SHARE", {110, 1170, 250, 110},
      [sharer] { sharer->SherScore(); }, kShareBlue)
      .fontSize = 36;
  AddButton(
      e, g.resultsPanel, "ShareTextButton", "SHARE TEXT", {720, 1170, 250, 110},
      [sharer] { sharer->SherScoreWithoutSS(); }, kShareBlue)
      .fontSize = 32;
}

}  // namespace

void ShowRewardedAd() {
  if (auto* ads = Engine::Current().FindObjectOfType<ad_manager>()) ads->ShowRewardAd();
}

void BuildServicesPanels(Engine& e, GameObjects& g) {
  GameObject& services = BuildServicesObject(e);
  BuildResultsButtons(e, g, *services.GetComponent<ShareMyScore>());
  BuildDoublingPanel(e, g, *services.GetComponent<ad_manager>());
}

void BuildMainMenuServices(Engine& e, GameObject* canvas) {
  BuildServicesObject(e);
  AddButton(e, canvas, "FreeDiamondsAd", "+100  WATCH AD", {340, 1100, 400, 110}, ShowRewardedAd,
            kAdGold)
      .fontSize = 40;
}

}  // namespace tw::scenes
