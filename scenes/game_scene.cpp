// The "Game" scene: the ball, the camera, the endless road and the panels of one run.
#include "run/balance_text.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/game_names.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "run/power_ups.h"
#include "run/track.h"
#include "scenes/achievement_panels.h"
#include "scenes/economy_panels.h"
#include "scenes/game_objects.h"
#include "scenes/menu_panels.h"
#include "scenes/palette.h"
#include "scenes/scenes.h"
#include "scenes/services_panels.h"
#include "scenes/tile_templates.h"
#include "scenes/ui.h"

namespace tw::scenes {

namespace {

constexpr Vec3 kBallStart{0, content::kBallRadius, 10};
constexpr Vec3 kCameraOffset{0, 5.5f, -9};

void BuildWorld(Engine& e, GameObjects& g) {
  GameObject& sky = e.CreateObject(names::kSkyObject);
  sky.AddComponent<SkyBox>().material = g.palette.sky;

  GameObject& camera = e.CreateObject("Main Camera");
  // Looking down steeply enough that the ball sits in the lower third of the screen.
  camera.AddComponent<Camera>().pitchDegrees = 27;
  camera.SetPosition(kBallStart + kCameraOffset);

  // The start piece: plain road from behind the ball to where the first tile is laid.
  GameObject& start = e.CreateObject(names::kStartRoadObject);
  start.transform.localPosition = {0, -0.5f, 45};
  start.AddComponent<BoxCollider>().size = {content::kRoadHalfWidth * 2, 1, 110};
  auto& startMesh = start.AddComponent<MeshRenderer>();
  startMesh.material = g.palette.startRoad;
  startMesh.size = {content::kRoadHalfWidth * 2, 1, 110};

  // The best-score marker: a glassy arch across the road, moved to the best score's distance.
  GameObject& glass = e.CreateObject("BestScoreMarker");
  glass.transform.localPosition = {0, 0, -1000};
  auto& glassMesh = glass.AddComponent<MeshRenderer>();
  glassMesh.material = g.palette.glass;
  glassMesh.size = {content::kRoadHalfWidth * 2, 3, 0.3f};
  g.controller->glass = &glass;
  g.controller->cam = camera.GetComponent<Camera>();
}

void BuildBall(Engine& e, GameObjects& g) {
  GameObject& ball = e.CreateObject(names::kBallObject);
  ball.SetPosition(kBallStart);
  auto& body = ball.AddComponent<RigidBody>();
  body.constraints = Constraints::FreezeRotation();
  ball.AddComponent<SphereCollider>().radius = content::kBallRadius;
  auto& mesh = ball.AddComponent<MeshRenderer>();
  mesh.mesh = MeshKind::Sphere;
  mesh.material = g.palette.ball;
  mesh.size = {1, 1, 1};
  g.ball = &ball;

  GameObject& trail = e.CreateObject("Trail");
  trail.AddComponent<TrailRenderer>();
  g.trail = &trail;

  GameObject& speedLines = e.CreateObject("SpeedLines");
  speedLines.AddComponent<SpeedLines>();
  speedLines.SetActive(false);

  auto& movement = ball.AddComponent<PlayerMovement>();
  movement.ball = &ball;
  movement.Trail = &trail;
  movement.trail = &trail;
  movement.SpeedLines = &speedLines;
  g.movement = &movement;

  auto& contacts = ball.AddComponent<collide>();
  contacts.ball = &ball;
  contacts.player2 = &trail;
  contacts.src = &ball.AddComponent<AudioSource>();
  auto& boostLoop = ball.AddComponent<AudioSource>();
  boostLoop.clip = {"boost"};
  boostLoop.loop = true;
  boostLoop.volume = 0.6f;
  contacts.boostSFXsrc = &boostLoop;

  GameObject& blast = e.CreateObject("Blast");
  blast.AddComponent<ParticleEffect>().count = 48;
  contacts.Blast = &blast;
  GameObject& hits = e.CreateObject("HitParticles");
  auto& hitEffect = hits.AddComponent<ParticleEffect>();
  hitEffect.color = {1, 1, 1, 1};
  hitEffect.count = 16;
  contacts.hitParticle = &hitEffect;
  g.contacts = &contacts;

  g.controller->player = &body;
  g.controller->player2 = &ball;
}

void BuildTrack(Engine& e, GameObjects& g, const content::TileSet& tiles) {
  GameObject& holder = e.CreateObject("DoubleChance");
  holder.AddComponent<DoubleChanceSingleton>();

  GameObject& pool = e.CreateObject("Track");
  auto& manager = pool.AddComponent<poolmanager>();
  manager.tilePrefabs = BuildTileTemplates(e, tiles, g.palette);
  manager.tilelength = content::kTileLength;
  manager.Player = g.ball;
}

void BuildPowerUps(Engine& e, GameObjects& g) {
  auto& manager = g.manager->AddComponent<PowerUpManager>();
  manager.Src = &g.manager->AddComponent<AudioSource>();

  GameObject& magnet = e.CreateObject("MagnetEffect");
  magnet.tag = names::kMagnetFieldTag;
  auto& magnetBody = magnet.AddComponent<RigidBody>();
  magnetBody.isKinematic = true;
  auto& pull = magnet.AddComponent<SphereCollider>();
  pull.isTrigger = true;
  pull.radius = 7;
  magnet.AddComponent<Magnet>().Player = g.ball;
  magnet.SetActive(false);
  manager.Magnet = &magnet;

  GameObject& boost = e.CreateObject("BoostEffect");
  boost.AddComponent<Boost>().Player = g.ball;
  auto& glow = boost.AddComponent<ParticleEffect>();
  glow.color = {0.35f, 0.95f, 0.35f, 1};
  boost.SetActive(false);
  manager.Boost = &boost;

  // A bar per running power-up, with its name beside it; the bar and its name show together.
  struct Bar {
    const char* name;
    const char* label;
    float y;
    Color color;
    Slider** field;
  };
  for (const Bar& bar :
       {Bar{"MagnetSlider", "MAGNET", 230, {0.85f, 0.2f, 0.85f, 1}, &manager.MagnetSlider},
        Bar{"MultiplierSlider",
            "SCORE x2",
            290,
            {0.98f, 0.85f, 0.1f, 1},
            &manager.MultiplierSlider},
        Bar{"BoostSlider", "BOOST", 350, {0.35f, 0.95f, 0.35f, 1}, &manager.BoostSlider}}) {
    Slider& s = AddSlider(e, g.layers.hud, bar.name, {60, bar.y, 360, 30}, 0, 1, 1, bar.color);
    s.interactable = false;
    Text& label = AddText(e, s.gameObject, std::string(bar.name) + "Label", bar.label,
                          {440, bar.y - 12, 260, 54}, 40, bar.color);
    label.centered = false;
    s.gameObject->SetActive(false);
    *bar.field = &s;
  }
  g.powerUps = &manager;
}

void BuildHud(Engine& e, GameObjects& g) {
  Text& score = AddText(e, g.layers.hud, "Score", "0", {340, 60, 400, 130}, 110);
  g.controller->score = &score;
  Text& runDiamonds =
      AddText(e, g.layers.hud, "RunDiamonds", "0", {800, 70, 220, 80}, 60, kDiamondCyan);
  g.contacts->cointxt = &runDiamonds;

  Slider& steer = AddSlider(e, g.layers.hud, names::kSteeringObject, {90, 1700, 900, 90},
                            content::kSteerMin, content::kSteerMax, 0, {1, 1, 1, 0.35f});
  steer.steeringControl = true;
  PlayerMovement* movement = g.movement;
  steer.onValueChanged = [movement](float) { movement->ctrl(); };
  g.movement->move = &steer;

  Text& hint = AddText(e, g.layers.hud, "TakeControl", "TAKE CONTROL!", {240, 820, 600, 120}, 80,
                       {1, 0.9f, 0.3f, 1});
  hint.gameObject->SetActive(false);
  g.movement->TakeCTRL = hint.gameObject;
}

void BuildContinuePanel(Engine& e, GameObjects& g) {
  Image& panel = AddPanel(e, g.layers.panels, "ContinuePanel", {90, 520, 900, 760},
                          {0.08f, 0.1f, 0.18f, 0.92f});
  GameObject* p = panel.gameObject;
  AddText(e, p, "ContinueTitle", "CONTINUE?", {140, 570, 800, 120}, 90);
  Respawn* revive = g.revive;
  AddButton(
      e, p, "Continue200", "200  DIAMONDS", {190, 760, 700, 150}, [revive] { revive->Cont200(); },
      kGoGreen);
  AddButton(e, p, "ContinueAd", "WATCH AD", {190, 935, 700, 140}, ShowRewardedAd,
            {0.98f, 0.72f, 0.15f, 1});
  AddButton(
      e, p, "NoThanks", "NO THANKS", {290, 1100, 500, 120}, [revive] { revive->Decline(); },
      kQuietGrey);
  p->SetActive(false);
  g.revive->continueads = p;
  g.continuePanel = p;
}

void BuildResultsPanel(Engine& e, GameObjects& g) {
  // From the top: the run's numbers, the doubling offer, play again, then the smaller rows
  // (share and home, achievements, shop) that the other panels' builders add at y 1170 to 1580.
  Image& panel = AddPanel(e, g.layers.panels, "ResultsPanel", {60, 280, 960, 1400},
                          {0.08f, 0.1f, 0.18f, 0.92f});
  GameObject* p = panel.gameObject;
  AddText(e, p, "GameOverTitle", "GAME OVER", {110, 310, 860, 120}, 100);
  g.controller->cointxttotal2 =
      &AddText(e, p, "BalanceTotal", "0", {800, 300, 190, 60}, 40, kDiamondCyan);
  g.controller->scoretext = &AddText(e, p, "ScoreLine", "SCORE : 0", {110, 450, 860, 100}, 70);
  g.controller->highscoretext = &AddText(e, p, "BestLine", "BEST : 0", {110, 550, 860, 90}, 60);
  AddText(e, p, "RunDiamondsLabel", "DIAMONDS", {140, 660, 400, 80}, 48);
  g.contacts->cointxtf =
      &AddText(e, p, "RunDiamondsFinal", "0", {540, 660, 400, 80}, 56, kDiamondCyan);
  AddText(e, p, "BalanceLabel", "BALANCE", {140, 740, 400, 80}, 48);
  g.contacts->cointxttotal = &AddText(e, p, "Balance", "0", {540, 740, 400, 80}, 56, kDiamondCyan);
  g.contacts->cointxttotal->gameObject->AddComponent<BalanceText>().text = g.contacts->cointxttotal;
  mechanics* controller = g.controller;
  AddButton(
      e, p, "RestartButton", names::kPlayAgainLabel, {190, 990, 700, 150},
      [controller] { controller->Restart(); }, kGoGreen);
  AddButton(
      e, p, "HomeButton", "HOME", {400, 1170, 280, 110},
      [&e] { e.LoadScene(names::kMainMenuScene); }, kQuietGrey);
  p->SetActive(false);
  g.contacts->panel = p;
  g.resultsPanel = p;
}

}  // namespace

void BuildGameScene(Engine& e, const content::TileSet& tiles) {
  GameObjects g;
  g.palette = MakePalette();
  g.manager = &e.CreateObject("GameManager");
  g.controller = &g.manager->AddComponent<mechanics>();
  g.layers = CreateLayers(e);

  BuildWorld(e, g);
  BuildBall(e, g);
  BuildTrack(e, g, tiles);
  BuildPowerUps(e, g);
  g.revive = &g.manager->AddComponent<Respawn>();
  g.revive->player = g.ball;
  BuildHud(e, g);
  BuildContinuePanel(e, g);
  BuildResultsPanel(e, g);
  // The panels of the other subsystems follow; each adds its own objects and wiring.
  BuildGameEconomy(e, g);
  BuildServicesPanels(e, g);
  BuildGameMenuPanels(e, g);
  BuildGameAchievements(e, g);
}

}  // namespace tw::scenes
