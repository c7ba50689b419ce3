#include "scenes/menu_panels.h"

#include "menus/music_controller.h"
#include "run/game_names.h"
#include "run/mechanics.h"
#include "scenes/services_panels.h"
#include "scenes/ui.h"
#include "services/iar.h"

namespace tw::scenes {

namespace {

constexpr Color kPanel{0.08f, 0.1f, 0.18f, 0.97f};
constexpr Color kPink{0.85f, 0.3f, 0.6f, 1};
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
void BuildSettingsPanel(Engine& e, GameObject* canvas, mechanics* controller) {
  Image& panel = AddPanel(e, canvas, "SettingsPanel", {90, 380, 900, 1160}, kPanel);
  GameObject* p = panel.gameObject;
  AddText(e, p, "SettingsTitle", "SETTINGS", {140, 420, 800, 120}, 90);
  auto& sound = e.CreateObject("SoundToggle", p).AddComponent<Toggle>();
  sound.rect = {190, 580, 700, 110};
  sound.label = "SOUND";
  sound.onValueChanged = [controller](bool on) { controller->ToggleSound(on); };
  AddText(e, p, "VolumeLabel", "MUSIC", {190, 720, 700, 70}, 48);
  Slider& volume = AddSlider(e, p, "VolumeSlider", {190, 800, 700, 90}, 0, 1, kSceneMusicVolume);
  BuildMusic(e, volume);
  AddButton(
      e, p, "RateButton", "RATE US", {190, 940, 700, 110},
      [] {
        if (auto* review = Engine::Current().FindObjectOfType<IAR>()) review->ShowTheReview();
      },
      kGoGreen);
  const MenuLinkButton links[] = {
      {"StorePageButton", "OUR GAMES", &mechanics::StorePage},
      {"InstagramButton", "INSTAGRAM", &mechanics::Instagram},
      {"PlayStoreButton", "STORE PAGE", &mechanics::PlayStore},
  };
  float y = 1080;
  for (const MenuLinkButton& link : links) {
    auto operation = link.operation;
    AddButton(
        e, p, link.name, link.label, {190, y, 700, 100},
        [controller, operation] { (controller->*operation)(); }, kPink);
    y += 120;
  }
  AddButton(
      e, p, "SettingsClose", "CLOSE", {340, 1440, 400, 80},
      [controller] { controller->Settings(); }, kQuietGrey);
  p->SetActive(false);
  controller->settings = p;
}

void BuildMoreGamesPanel(Engine& e, GameObject* canvas, mechanics* controller) {
  Image& panel = AddPanel(e, canvas, "MoreGamesPanel", {90, 620, 900, 680}, kPanel);
  GameObject* p = panel.gameObject;
  AddText(e, p, "MoreGamesTitle", "MORE GAMES", {140, 660, 800, 120}, 80);
  AddButton(
      e, p, "DunmereButton", "DUNMERE QUIZ", {190, 820, 700, 120},
      [controller] { controller->Dunmere(); }, kPink);
  AddButton(
      e, p, "PollywendButton", "POLLYWEND", {190, 980, 700, 120},
      [controller] { controller->Pollywend(); }, kPink);
  AddButton(
      e, p, "MoreGamesClose", "CLOSE", {340, 1160, 400, 100},
      [controller] { controller->ShowMeMoreGames(); }, kQuietGrey);
  p->SetActive(false);
  controller->MoreGamesPanel = p;
}

void BuildPollywendPromo(Engine& e, GameObject* canvas, mechanics* controller) {
  Image& panel =
      AddPanel(e, canvas, "PollywendPromo", {90, 620, 900, 680}, {0.12f, 0.06f, 0.2f, 0.97f});
  GameObject* p = panel.gameObject;
  AddText(e, p, "PollywendTitle", "TRY POLLYWEND!", {140, 670, 800, 120}, 80);
  AddText(e, p, "PollywendTagline", "Our new game is out now", {140, 800, 800, 90}, 50);
  AddButton(
      e, p, "PollywendPlay", "PLAY NOW", {240, 960, 600, 140},
      [controller] { controller->Pollywend(); }, kGoGreen);
  AddButton(
      e, p, "PollywendClose", "LATER", {340, 1160, 400, 100},
      [controller] { controller->ShowPollywendPromo(); }, kQuietGrey);
  p->SetActive(false);
  controller->PollywendAD = p;
}

void BuildOptionsPanel(Engine& e, GameObjects& g) {
  Image& panel = AddPanel(e, g.layers.panels, "OptionsPanel", {140, 560, 800, 800}, kPanel);
  GameObject* p = panel.gameObject;
  mechanics* controller = g.controller;
  AddText(e, p, "OptionsTitle", "PAUSED", {190, 600, 700, 120}, 90);
  AddButton(
      e, p, "OptionsResume", "RESUME", {240, 760, 600, 120},
      [controller] { controller->Openpanel(); }, kGoGreen);
  AddButton(e, p, "OptionsSettings", "SETTINGS", {240, 910, 600, 120},
            [controller] { controller->Settings(); });
  AddButton(e, p, "OptionsFreeDiamonds", "+100  WATCH AD", {240, 1060, 600, 120}, ShowRewardedAd,
            kAdGold);
  AddButton(
      e, p, "OptionsHome", "HOME", {340, 1210, 400, 100}, [controller] { controller->Home(); },
      kQuietGrey);
  p->SetActive(false);
  controller->panelopt = p;
  controller->pausedMovement = g.movement;
  e.backAction = [controller] { controller->Openpanel(); };
}

}  // namespace

void BuildGameMenuPanels(Engine& e, GameObjects& g) {
  BuildOptionsPanel(e, g);
  // Built after the options panel so that it opens above it.
  BuildSettingsPanel(e, g.layers.panels, g.controller);
}

void BuildMainMenuPanels(Engine& e, const Layers& layers, mechanics* controller) {
  GameObject* menu = layers.hud;
  AddButton(
      e, menu, "SettingsButton", "SETTINGS", {40, 60, 300, 100},
      [controller] { controller->Settings(); }, kQuietGrey)
      .fontSize = 40;
  AddButton(
      e, menu, "MoreGamesButton", "MORE GAMES", {40, 180, 300, 100},
      [controller] { controller->ShowMeMoreGames(); }, kQuietGrey)
      .fontSize = 40;
  BuildSettingsPanel(e, layers.panels, controller);
  BuildMoreGamesPanel(e, layers.panels, controller);
  BuildPollywendPromo(e, layers.panels, controller);
}

}  // namespace tw::scenes
