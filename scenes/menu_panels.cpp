#include "scenes/menu_panels.h"

#include <vector>

#include "common/game_names.h"
#include "menus/music_controller.h"
#include "platform/engine/quiet_moment.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "scenes/layout.h"
#include "scenes/services_panels.h"
#include "scenes/ui.h"
#include "services/iar.h"

namespace tw::scenes {

namespace {

// What the music plays at for its first second, before the stored volume takes over.
constexpr float kSceneMusicVolume = 0.5f;

// The music controller that stays, not a later scene's copy on its way out.
EnemySpawner* LiveMusicController() {
  for (GameObject* o : Engine::Current().FindGameObjectsWithTag(names::kMusicTag))
    if (!o->pendingDestroy)
      if (auto* music = o->GetComponent<EnemySpawner>()) return music;
  return nullptr;
}

void BuildMusic(Engine& e, Slider& volume) {
  GameObject& music = e.CreateObject("Music");
  music.tag = names::kMusicTag;
  auto& source = music.AddComponent<AudioSource>();
  source.clip = {"music"};
  source.loop = true;
  source.playOnStart = true;
  source.volume = kSceneMusicVolume;
  auto& controller = music.AddComponent<EnemySpawner>();
  controller.mixer = &source;
  controller.vol = &volume;
  volume.onValueChanged = [](float) {
    if (EnemySpawner* live = LiveMusicController()) live->SetLevel();
  };
}

struct MenuLinkButton {
  const char* name;
  const char* label;
  void (mechanics::*operation)();
};

// The settings: sound on or off, the music volume, rating, and the maker's pages.
void BuildSettingsPanel(Engine& e, GameObject* layer, mechanics* controller,
                        const SceneServices& services) {
  Image& panel = AddWindow(e, layer, "SettingsPanel", {90, 250, 900, 1420});
  GameObject* p = panel.gameObject;
  std::vector<Box> rows =
      Box(panel.rect)
          .Inset(100, 40)
          .Rows({110, kThumb, 50, kThumb, kThumb, kThumb, kThumb, kThumb, kRest, kThumb}, 16);
  AddText(e, p, "SettingsTitle", "SETTINGS", rows[0], 90);
  auto& sound = e.CreateObject("SoundToggle", p).AddComponent<Toggle>();
  sound.rect = rows[1];
  sound.label = "SOUND";
  // The switch is new in every scene; what it shows is the sound's state, which only the
  // audio system's pause flag holds.
  AudioOut* audio = e.services().audio;
  sound.isOn = !(audio && audio->paused());
  sound.onValueChanged = [controller](bool on) { controller->ToggleSound(on); };
  Text& music = AddText(e, p, "VolumeLabel", "MUSIC", rows[2], 48);
  music.centered = false;
  Slider& volume = AddSlider(e, p, "VolumeSlider", rows[3], 0, 1, kSceneMusicVolume);
  BuildMusic(e, volume);
  IAR* review = services.review;
  AddButton(
      e, p, "RateButton", "RATE US", rows[4], [review] { review->ShowTheReview(); }, kGoButton);
  const MenuLinkButton links[] = {
      {"StorePageButton", "OUR GAMES", &mechanics::StorePage},
      {"InstagramButton", "INSTAGRAM", &mechanics::Instagram},
      {"PlayStoreButton", "STORE PAGE", &mechanics::PlayStore},
  };
  for (size_t i = 0; i < std::size(links); ++i) {
    auto operation = links[i].operation;
    AddButton(
        e, p, links[i].name, links[i].label, rows[5 + i],
        [controller, operation] { (controller->*operation)(); }, kLinkButton);
  }
  AddButton(
      e, p, "SettingsClose", "CLOSE", rows[9].Inset(150, 0),
      [controller] { controller->Settings(); }, kQuietButton);
  p->SetActive(false);
  controller->settings = p;
}

// A small window: a title, two buttons and a close (more games, the promotion).
struct SmallWindow {
  GameObject* panel;
  Box title, text, first, second, close;
};
SmallWindow AddSmallWindow(Engine& e, GameObject* layer, const std::string& name) {
  Image& panel = AddWindow(e, layer, name, {90, 530, 900, 860});
  std::vector<Box> rows =
      Box(panel.rect).Inset(100, 50).Rows({120, 70, kThumb, kThumb, kRest, kThumb}, 30);
  return {panel.gameObject, rows[0], rows[1], rows[2], rows[3], rows[5].Inset(150, 0)};
}

// A card per game: its mark, its name and what it is, and one PLAY that opens its page.
void AddGameCard(Engine& e, GameObject* panel, const std::string& name, Box at,
                 const std::string& mark, const std::string& title, const std::string& tagline,
                 std::function<void()> open) {
  Image& card = AddPanel(e, panel, name + "Card", at.rect(), kInsetColor);
  std::vector<Box> columns = Box(card.rect).Inset(24, 20).Columns({130, kRest, 200}, 20);
  AddText(e, card.gameObject, name + "Mark", mark, columns[0], 100, kGoldColor);
  std::vector<Box> lines = columns[1].Rows({kRest, 50}, 4);
  AddText(e, card.gameObject, name + "Title", title, lines[0], 52).centered = false;
  AddText(e, card.gameObject, name + "Tagline", tagline, lines[1], 36, kMutedTextColor).centered =
      false;
  AddButton(e, card.gameObject, name + "Button", "PLAY", columns[2].Inset(0, 22), std::move(open),
            kLinkButton);
}

void BuildMoreGamesPanel(Engine& e, GameObject* layer, mechanics* controller) {
  Image& panel = AddWindow(e, layer, "MoreGamesPanel", {60, 480, 960, 960});
  std::vector<Box> rows = Box(panel.rect).Inset(50, 50).Rows({120, 230, 230, kRest, kThumb}, 30);
  GameObject* p = panel.gameObject;
  AddText(e, p, "MoreGamesTitle", "MORE GAMES", rows[0], 80);
  AddGameCard(e, p, "Dunmere", rows[1], "D", "DUNMERE QUIZ", "questions against the clock",
              [controller] { controller->Dunmere(); });
  AddGameCard(e, p, "Pollywend", rows[2], "P", "POLLYWEND", "our new game",
              [controller] { controller->Pollywend(); });
  AddButton(
      e, p, "MoreGamesClose", "CLOSE", rows[4].Inset(230, 0),
      [controller] { controller->ShowMeMoreGames(); }, kQuietButton);
  p->SetActive(false);
  controller->MoreGamesPanel = p;
}

void BuildPollywendPromo(Engine& e, GameObject* layer, mechanics* controller) {
  SmallWindow w = AddSmallWindow(e, layer, "PollywendPromo");
  AddText(e, w.panel, "PollywendTitle", "TRY POLLYWEND!", w.title, 80, kGoldColor);
  AddText(e, w.panel, "PollywendTagline", "Our new game is out now", w.text, 50);
  AddButton(
      e, w.panel, "PollywendPlay", "PLAY NOW", w.second, [controller] { controller->Pollywend(); },
      kGoButton);
  AddButton(
      e, w.panel, "PollywendClose", "LATER", w.close,
      [controller] { controller->ShowPollywendPromo(); }, kQuietButton);
  w.panel->SetActive(false);
  controller->PollywendAD = w.panel;
}

void BuildOptionsPanel(Engine& e, GameObjects& g) {
  Image& panel = AddWindow(e, g.layers.panels, "OptionsPanel", {140, 480, 800, 960});
  GameObject* p = panel.gameObject;
  std::vector<Box> rows =
      Box(panel.rect).Inset(100, 50).Rows({110, kRest, kThumb, kThumb, kThumb, kThumb}, 30);
  mechanics* controller = g.controller;
  AddText(e, p, "OptionsTitle", "PAUSED", rows[0], 90);
  AddButton(
      e, p, "OptionsResume", "RESUME", rows[2], [controller] { controller->Openpanel(); },
      kGoButton);
  AddButton(e, p, "OptionsSettings", "SETTINGS", rows[3], [controller] { controller->Settings(); });
  AddButton(e, p, "OptionsFreeDiamonds", "+100  WATCH AD", rows[4], WatchAd(g.services), kAdButton);
  AddButton(
      e, p, "OptionsHome", "HOME", rows[5].Inset(100, 0), [controller] { controller->Home(); },
      kQuietButton);
  p->AddComponent<QuietWhenShown>();
  p->SetActive(false);
  controller->panelopt = p;
  controller->pausedMovement = g.movement;
}

// The back key (Escape, a phone's back button) stands for the II button: it pauses the run, and
// does nothing while that button is hidden: from a crash (a pause in the crash pause would sit
// under the continue offer) and while the offer or the results cover it. On the pause panel it
// goes back one step: it closes the settings opened from there, else resumes the run.
void BindBackKey(Engine& e, const GameObjects& g) {
  e.backAction = [controller = g.controller, crash = g.contacts,
                  covers = std::vector{g.continuePanel, g.resultsPanel}] {
    GameObject* pause = controller->panelopt;
    if (pause && pause->activeSelf()) {
      if (controller->settings && controller->settings->activeSelf()) {
        controller->Settings();
      } else {
        controller->Openpanel();
      }
      return;
    }
    for (GameObject* panel : covers) {
      if (panel && panel->activeSelf()) return;
    }
    if (crash && crash->BallDown()) return;
    controller->Openpanel();
  };
}

}  // namespace

void BuildGameMenuPanels(Engine& e, GameObjects& g) {
  BuildOptionsPanel(e, g);
  // Built after the options panel so that it opens above it.
  BuildSettingsPanel(e, g.layers.panels, g.controller, g.services);
  BindBackKey(e, g);
}

void BuildMainMenuPanels(Engine& e, const MenuObjects& menu) {
  mechanics* controller = menu.controller;
  AddButton(
      e, menu.layers.hud, "SettingsButton", "SETTINGS", menu.settings,
      [controller] { controller->Settings(); }, kQuietButton)
      .fontSize = 40;
  AddButton(
      e, menu.layers.hud, "MoreGamesButton", "MORE GAMES", menu.moreGames,
      [controller] { controller->ShowMeMoreGames(); }, kQuietButton)
      .fontSize = 40;
  BuildSettingsPanel(e, menu.layers.panels, controller, menu.services);
  BuildMoreGamesPanel(e, menu.layers.panels, controller);
  BuildPollywendPromo(e, menu.layers.panels, controller);
}

}  // namespace tw::scenes
