// The "Main Menu" scene: where the player starts a run.
#include "run/game_names.h"
#include "run/mechanics.h"
#include "scenes/achievement_panels.h"
#include "scenes/economy_panels.h"
#include "scenes/menu_panels.h"
#include "scenes/palette.h"
#include "scenes/scenes.h"
#include "scenes/services_panels.h"
#include "scenes/ui.h"

namespace tw::scenes {

void BuildMainMenuScene(Engine& e) {
  Palette palette = MakePalette();
  GameObject& sky = e.CreateObject("Sky");
  sky.AddComponent<SkyBox>().material = palette.sky;
  GameObject& camera = e.CreateObject("Main Camera");
  camera.AddComponent<Camera>();
  camera.SetPosition({0, 5.5f, -9});
  GameObject& road = e.CreateObject("Road");
  road.transform.localPosition = {0, -0.5f, 40};
  auto& roadMesh = road.AddComponent<MeshRenderer>();
  roadMesh.material = palette.road;
  roadMesh.size = {10, 1, 100};
  GameObject& ball = e.CreateObject("MenuBall");
  ball.transform.localPosition = {0, 0.5f, 16};  // between the title and the play button
  auto& ballMesh = ball.AddComponent<MeshRenderer>();
  ballMesh.mesh = MeshKind::Sphere;
  ballMesh.material = palette.ball;

  GameObject& manager = e.CreateObject("GameManager");
  auto& controller = manager.AddComponent<mechanics>();
  Layers layers = CreateLayers(e);
  GameObject* screen = layers.hud;
  AddText(e, screen, "Title", "TARNWICK", {90, 260, 900, 200}, 150, {1, 1, 1, 1});
  AddText(e, screen, "Tagline", "roll on, forever", {190, 460, 700, 80}, 56, {1, 1, 1, 0.8f});
  controller.cointxttotal2 =
      &AddText(e, screen, "Balance", "0", {740, 60, 300, 90}, 64, kDiamondCyan);
  mechanics* c = &controller;
  AddButton(
      e, screen, "PlayButton", names::kPlayLabel, {240, 820, 600, 220}, [c] { c->Restart(); },
      kGoGreen);
  BuildMainMenuEconomy(e, {layers, c, &ball, &road, &sky});
  BuildMainMenuServices(e, screen);
  BuildMainMenuPanels(e, layers, c);
  BuildMenuAchievements(e, layers, controller);
}

void RegisterScenes(Engine& engine, const content::TileSet& tiles) {
  engine.RegisterScene(names::kMainMenuScene, [](Engine& e) { BuildMainMenuScene(e); });
  engine.RegisterScene(names::kGameScene, [&tiles](Engine& e) { BuildGameScene(e, tiles); });
}

}  // namespace tw::scenes
