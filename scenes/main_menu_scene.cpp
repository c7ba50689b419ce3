// The "Main Menu" scene: where the player starts a run.
#include "common/game_names.h"
#include "run/mechanics.h"
#include "scenes/achievement_panels.h"
#include "scenes/economy_panels.h"
#include "scenes/layout.h"
#include "scenes/menu_panels.h"
#include "scenes/palette.h"
#include "scenes/panel_looks.h"
#include "scenes/reward_flights.h"
#include "scenes/run_end.h"
#include "scenes/scenes.h"
#include "scenes/services_panels.h"
#include "scenes/ui.h"

namespace tw::scenes {

namespace {

// The menu's screen from the top: the settings, more games and the balance; the title with the
// best score; the ball (in the world); PLAY; the 100-diamond ad; the shop and the free gift; the
// achievements row. The texts over the world are outlined; the balance sits on a plate.
void BuildMenuScreen(Engine& e, MenuObjects& menu) {
  GameObject* screen = menu.layers.hud;
  std::vector<Box> rows =
      Box({40, 40, 1000, 1640})
          .Rows({kThumb, 50, 180, 70, 70, kRest, 200, 30, kThumb, 30, 150, 30, kThumb + 22});
  std::vector<Box> top = rows[0].Columns({260, 260, kRest, 320}, 20);
  menu.settings = top[0];
  menu.moreGames = top[1];
  Image& plate = AddPanel(e, screen, "BalancePlate", top[3], kPlateColor);
  std::vector<Box> balance = Box(plate.rect).Columns({80, kRest});
  AddText(e, plate.gameObject, "BalanceIcon", "\u25C6", balance[0], 60, kDiamondColor);
  menu.controller->cointxttotal2 =
      &AddText(e, plate.gameObject, "Balance", "0", balance[1], 64, kDiamondColor);
  AddText(e, screen, "Title", "TARNWICK", rows[2], 150).outline = true;
  AddText(e, screen, "Tagline", "roll on, forever", rows[3], 56).outline = true;
  Text& best = AddText(e, screen, "BestScore", "BEST 0", rows[4], 56, kGoldColor);
  best.outline = true;
  best.gameObject->AddComponent<BestScoreText>().text = &best;
  // On a plate of its own: the sky behind it is pale.
  Image& nextPlate = AddPanel(e, screen, "NextUnlockPlate",
                              rows[5].Rows({80, kRest})[0].Inset(60, 0), kPlateColor);
  AddNextUnlockLine(e, nextPlate.gameObject, nextPlate.rect, 44)
      .gameObject->GetComponent<NextUnlockLine>()
      ->backing = nextPlate.gameObject;
  mechanics* c = menu.controller;
  AddButton(
      e, screen, "PlayButton", names::kPlayLabel, rows[6].Centered(600, 200), [c] { c->Restart(); },
      kGoButton)
      .fontSize = 90;
  menu.freeDiamonds = rows[8].Centered(460, kThumb);
  std::vector<Box> shop = rows[10].Inset(60, 0).Columns(2, 40);
  menu.shop = shop[0];
  menu.reward = shop[1];
  menu.achievements = rows[12].Inset(40, 0);
}

}  // namespace

void BuildMainMenuScene(Engine& e) {
  Palette palette = MakePalette();
  GameObject& sky = e.CreateObject("Sky");
  sky.AddComponent<SkyBox>().material = palette.sky;
  GameObject& camera = e.CreateObject("Main Camera");
  // The road runs 90 units ahead of the camera: it melts into the sky before its end.
  auto& lens = camera.AddComponent<Camera>();
  lens.fogStart = 45;
  lens.fogEnd = 95;
  camera.SetPosition({0, 5.5f, -9});
  GameObject& road = e.CreateObject("Road");
  road.transform.localPosition = {0, -0.5f, 40};
  auto& roadMesh = road.AddComponent<MeshRenderer>();
  roadMesh.material = palette.road;
  roadMesh.size = {10, 1, 100};
  roadMesh.surface = SurfaceStyle::Road;
  GameObject& ball = e.CreateObject("MenuBall");
  ball.transform.localPosition = {0, 0.5f, 16};  // between the title and the play button
  auto& ballMesh = ball.AddComponent<MeshRenderer>();
  ballMesh.mesh = MeshKind::Sphere;
  ballMesh.material = palette.ball;

  GameObject& manager = e.CreateObject("GameManager");
  auto& controller = manager.AddComponent<mechanics>();
  ConnectScoreKeeping(e, controller);
  MenuObjects menu{CreateLayers(e), &controller, {}, &ball, &road, &sky};
  BuildMenuScreen(e, menu);
  BuildMainMenuEconomy(e, menu);
  menu.services = BuildMainMenuServices(e, menu);
  BuildMainMenuPanels(e, menu);
  BuildMenuAchievements(e, menu);
  // The shop's figures while it is open, else the menu's.
  manager.AddComponent<RewardFlights>().balances = {
      controller.gmmoney, controller.trackmoney, controller.thememoney, controller.cointxttotal2};
}

void RegisterScenes(Engine& engine, const content::TileSet& tiles) {
  engine.RegisterScene(names::kMainMenuScene, [](Engine& e) { BuildMainMenuScene(e); });
  engine.RegisterScene(names::kGameScene, [&tiles](Engine& e) { BuildGameScene(e, tiles); });
}

}  // namespace tw::scenes
