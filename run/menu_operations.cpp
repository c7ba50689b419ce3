// The menu buttons of both scenes: going home, the settings, options, more-games and promotion
// panels, the outbound links and the sound switch. Operations of the run controller.
#include "common/analytics_events.h"
#include "common/game_names.h"
#include "menus/links.h"
#include "run/mechanics.h"
#include "run/player_movement.h"

namespace tw {

TW_REFLECT_PART(mechanics, menus) {
  TW_FIELD(panelopt);
  TW_FIELD(settings);
  TW_FIELD(MoreGamesPanel);
  TW_FIELD(PollywendAD);
  TW_OP(Home);
  TW_OP(PlayStore);
  TW_OP(Instagram);
  TW_OP(Dunmere);
  TW_OP(Pollywend);
  TW_OP(StorePage);
  TW_OP(Settings);
  TW_OP(Openpanel);
  TW_OP(ShowMeMoreGames);
  TW_OP(ShowPollywendPromo);
  TW_OP(ToggleSound);
}

namespace {

using menus::LinkButton;
using menus::Links;
using menus::LinkTarget;

// The same link and event on every platform.
LinkButton Everywhere(const std::string& url, const events::Event* event) {
  LinkTarget target{url, event};
  return {target, target, target};
}

// The store pages that exist on Android and iOS only; elsewhere the button does nothing.
LinkButton PhonesOnly(LinkTarget android, LinkTarget ios) { return {android, ios, {}}; }

void Flip(GameObject* panel) {
  if (panel) panel->SetActive(!panel->activeSelf());
}

bool RunsOnAndroid() {
  Device* device = services().device;
  return device && device->platform() == PlatformKind::Android;
}

}  // namespace

void mechanics::Home() { engine().LoadScene(names::kMainMenuScene); }

void mechanics::PlayStore() { menus::Open(Everywhere(Links().gameStorePage, nullptr)); }

void mechanics::Instagram() { menus::Open(Everywhere(Links().instagram, &events::kInstagram)); }

void mechanics::Pollywend() {
  menus::Open(Everywhere(Links().pollywendAndroid, &events::kPollywend));
}

void mechanics::Dunmere() {
  menus::Open(PhonesOnly({Links().dunmereAndroid, &events::kDunmere},
                         {Links().dunmereIos, &events::kDunmereIos}));
}

void mechanics::StorePage() {
  menus::Open(PhonesOnly({Links().developerAndroid, &events::kStorePage},
                         {Links().developerIos, &events::kStorePageIos}));
}

void mechanics::Settings() { Flip(settings); }

void mechanics::ShowMeMoreGames() { Flip(MoreGamesPanel); }

// Only the ball stops: power-up timers, routines and physics go on under the panel. Closing
// restores the movement as opening found it: during the crash pause it was off, and stays off.
void mechanics::Openpanel() {
  if (!panelopt) return;
  PlayerMovement* movement = gameObject->GetComponent<PlayerMovement>();
  if (!movement) movement = pausedMovement;
  bool open = !panelopt->activeSelf();
  panelopt->SetActive(open);
  if (!movement) return;
  if (open) {
    movementOnBeforePanel = movement->enabled;
    movement->enabled = false;
  } else {
    movement->enabled = movementOnBeforePanel;
  }
}

// On Android a toggle; elsewhere it only ever hides the promotion.
void mechanics::ShowPollywendPromo() {
  if (!PollywendAD) return;
  PollywendAD->SetActive(!PollywendAD->activeSelf() && RunsOnAndroid());
}

void mechanics::ToggleSound(bool value) {
  if (AudioOut* audio = services().audio) audio->SetPaused(!value);
}

}  // namespace tw
