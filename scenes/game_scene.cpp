// The "Game" scene: the ball, the camera, the endless road and the panels of one run.
#include "common/balance_text.h"
#include "common/game_names.h"
#include "platform/engine/quiet_moment.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "run/power_ups.h"
#include "run/track.h"
#include "scenes/achievement_panels.h"
#include "scenes/economy_panels.h"
#include "scenes/game_objects.h"
#include "scenes/layout.h"
#include "scenes/menu_panels.h"
#include "scenes/palette.h"
#include "scenes/panel_looks.h"
#include "scenes/reward_flights.h"
#include "scenes/run_effects.h"
#include "scenes/run_end.h"
#include "scenes/scenes.h"
#include "scenes/services_panels.h"
#include "scenes/tile_templates.h"
#include "scenes/ui.h"
#include "scenes/world_look.h"

namespace tw::scenes {

namespace {

constexpr Vec3 kBallStart{0, content::kBallRadius, 10};
// High behind the ball and looking down the road: the whole road width at the ball with a margin
// at both ends of the steering range, the ball in the lower third, and the road to the horizon
// (the top speed's 1.5 seconds of track, 180 units, sit well below the score).
constexpr Vec3 kCameraOffset{0, 13.5f, -16};
constexpr float kCameraPitch = 24, kCameraFieldOfView = 60;
// The track is laid at least 225 units ahead of the ball: the fog is total a little before
// that, so the road's end is never seen, and thin at 180 units ahead.
constexpr float kFogStart = 175, kFogEnd = 232;
constexpr Rect kPowerUpBarsArea{290, 200, 500, 170};
constexpr Color kMagnetColor{0.95f, 0.45f, 0.95f, 1};
constexpr Color kMultiplierColor{0.98f, 0.85f, 0.10f, 1};
constexpr Color kBoostColor{0.40f, 0.95f, 0.40f, 1};

void BuildWorld(Engine& e, GameObjects& g) {
  GameObject& sky = e.CreateObject("Sky");
  sky.AddComponent<SkyBox>().material = g.palette.sky;
  g.sky = &sky;

  GameObject& camera = e.CreateObject("Main Camera");
  auto& lens = camera.AddComponent<Camera>();
  lens.pitchDegrees = kCameraPitch;
  lens.fieldOfView = kCameraFieldOfView;
  lens.fogStart = kFogStart;
  lens.fogEnd = kFogEnd;
  camera.SetPosition(kBallStart + kCameraOffset);

  // The start piece: plain road from behind the ball to where the first tile is laid.
  GameObject& start = e.CreateObject(names::kStartRoadObject);
  start.transform.localPosition = {0, -0.5f, 45};
  start.AddComponent<BoxCollider>().size = {content::kRoadHalfWidth * 2, 1, 110};
  auto& startMesh = start.AddComponent<MeshRenderer>();
  startMesh.material = g.palette.startRoad;
  startMesh.size = {content::kRoadHalfWidth * 2, 1, 110};
  g.startRoad = &start;
  startMesh.surface = SurfaceStyle::Road;
  auto& tint = start.AddComponent<HazardTint>();
  tint.road = &start;
  tint.obstacle = g.palette.obstacle;
  tint.gate = g.palette.gate;
  tint.gateTrack = g.palette.gateTrack;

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

  GameObject& shadow = e.CreateObject("BallShadow");
  auto& spot = shadow.AddComponent<MeshRenderer>();
  spot.mesh = MeshKind::Plane;
  spot.surface = SurfaceStyle::SoftSpot;
  spot.material = g.palette.shadow;
  spot.size = {1.7f, 1, 1.7f};
  auto& shadowOfBall = shadow.AddComponent<GroundShadow>();
  shadowOfBall.ball = &ball;
  shadowOfBall.ballLook = &mesh;
  shadowOfBall.spot = &spot;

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

  // A bar per running power-up under the score, with its name on the bar's left; the bar and
  // its name show together. The names sit over the world, so they are outlined.
  struct Bar {
    const char* name;
    const char* label;
    Color color;
    Slider** field;
  };
  const Bar bars[] = {
      {"MagnetSlider", "MAGNET", kMagnetColor, &manager.MagnetSlider},
      {"MultiplierSlider", "SCORE x2", kMultiplierColor, &manager.MultiplierSlider},
      {"BoostSlider", "BOOST", kBoostColor, &manager.BoostSlider},
  };
  std::vector<Box> lines = Box(kPowerUpBarsArea).Rows(3, 14);
  for (size_t i = 0; i < std::size(bars); ++i) {
    const Bar& bar = bars[i];
    std::vector<Box> parts = lines[i].Columns({230, kRest}, 20);
    Slider& s = AddSlider(e, g.layers.hud, bar.name, parts[1].Inset(0, 12), 0, 1, 1, bar.color);
    s.interactable = false;
    Text& label = AddText(e, s.gameObject, std::string(bar.name) + "Label", bar.label, parts[0], 40,
                          bar.color);
    label.centered = false;
    label.outline = true;
    s.gameObject->SetActive(false);
    *bar.field = &s;
  }
  g.powerUps = &manager;
}

// The pause button at the top left, the score at the top in the middle, the run's diamonds on a
// plate at the top right, the power-up bars under the score, the steering slider at the bottom.
void BuildHud(Engine& e, GameObjects& g) {
  std::vector<Box> top = Box({40, 50, 1000, 140}).Columns({260, kRest, 260});
  // A phone has no Escape key: the same pause the back key gives, under the player's thumb.
  mechanics* controller = g.controller;
  Button& pause = AddButton(
      e, g.layers.hud, names::kPauseButtonObject, "II", top[0].Columns({150, kRest})[0].Inset(4),
      [controller] { controller->Openpanel(); }, kQuietButton);
  pause.fontSize = 64;
  Text& score = AddText(e, g.layers.hud, "Score", "0", top[1], 110);
  score.outline = true;
  g.controller->score = &score;
  Image& plate = AddPanel(e, g.layers.hud, "RunDiamondsPlate", top[2].Inset(10, 20), kPlateColor);
  std::vector<Box> count = Box(plate.rect).Columns({80, kRest});
  AddText(e, plate.gameObject, "RunDiamondsIcon", "\u25C6", count[0], 56, kDiamondColor);
  g.contacts->cointxt =
      &AddText(e, plate.gameObject, "RunDiamonds", "0", count[1], 60, kDiamondColor);

  Slider& steer = AddSlider(e, g.layers.hud, names::kSteeringObject, {90, 1690, 900, kThumb},
                            content::kSteerMin, content::kSteerMax, 0, {1, 1, 1, 0.35f});
  steer.steeringControl = true;
  PlayerMovement* movement = g.movement;
  steer.onValueChanged = [movement](float) { movement->ctrl(); };
  g.movement->move = &steer;

  Text& hint = AddText(e, g.layers.hud, "TakeControl", "TAKE CONTROL!", {140, 820, 800, 120}, 80,
                       kGoldColor);
  hint.outline = true;
  hint.gameObject->SetActive(false);
  g.movement->TakeCTRL = hint.gameObject;
}

// The first crash's offer: pay, watch an ad, or decline.
void BuildContinuePanel(Engine& e, GameObjects& g) {
  Image& panel = AddWindow(e, g.layers.panels, "ContinuePanel", {90, 470, 900, 980});
  GameObject* p = panel.gameObject;
  std::vector<Box> rows = Box(panel.rect).Inset(100, 50).Rows({120, kRest, 150, 140, kThumb}, 30);
  AddText(e, p, "ContinueTitle", "CONTINUE?", rows[0], 90);
  // What the player has, and why the price cannot be paid when it cannot.
  std::vector<Box> context = rows[1].Rows({64, 52, 48}, 12);
  auto& lines = p->AddComponent<OfferBalanceLines>();
  lines.price = Respawn::kPrice;
  lines.runDiamonds = &g.contacts->money;
  lines.balance = &AddText(e, p, "ContinueBalance", "", context[0], 48, kDiamondColor);
  lines.balanceWithReasons = context[0];
  lines.balanceAlone = rows[1];
  lines.shortfall = &AddText(e, p, "ContinueShortfall", "", context[1], 38, kShortColor);
  lines.why = &AddText(e, p, "ContinueWhy", "THIS RUN'S \u25C6 COUNT ONCE IT ENDS", context[2], 36,
                       kMutedTextColor);
  Respawn* revive = g.revive;
  Button& pay = AddButton(
      e, p, "Continue200", PriceText(Respawn::kPrice), rows[2], [revive] { revive->Cont200(); },
      kGoButton);
  pay.fontSize = 56;
  ShowAffordability(pay, Respawn::kPrice, kGoButton);
  g.continueAd = &AddButton(e, p, "ContinueAd", "WATCH AD", rows[3], nullptr, kAdButton);
  g.continueAd->fontSize = 52;
  AddButton(
      e, p, "NoThanks", "NO THANKS", rows[4].Inset(100, 0), [revive] { revive->Decline(); },
      kQuietButton);
  p->AddComponent<QuietWhenShown>();
  p->SetActive(false);
  g.revive->continueads = p;
  g.continuePanel = p;
}

// The results are built around one action. From the top: the title with a NEW BEST banner, the
// score and the best, the run's diamonds and the balance side by side, each labelled; then
// PLAY AGAIN, large and first; the doubling offer second; then, smaller, share and home, the
// achievements and the shop. The other builders put their buttons in the rows kept in
// `g.results`.
void BuildResultsPanel(Engine& e, GameObjects& g) {
  Image& panel = AddWindow(e, g.layers.panels, "ResultsPanel", {50, 170, 980, 1460});
  GameObject* p = panel.gameObject;
  p->AddComponent<QuietWhenShown>();  // the run is over
  std::vector<Box> rows =
      Box(panel.rect)
          .Inset(40, 36)
          .Rows({100, 100, 64, 76, kRest, 190, 140, kThumb + 4, kThumb + 22, kThumb + 4}, 20);
  Text& title = AddText(e, p, "GameOverTitle", "GAME OVER", rows[0], 90);
  // The balance once, beside the run's diamonds; the title's corner keeps its label unseen.
  g.controller->cointxttotal2 = &AddText(e, p, "BalanceTotal", "0", rows[0], 40, kDiamondColor);
  g.controller->cointxttotal2->gameObject->SetActive(false);
  g.controller->scoretext = &AddText(e, p, "ScoreLine", "SCORE : 0", rows[1], 84);
  g.controller->scoretext->enabled = false;  // drawn by the count-up in its place
  auto& countUp = p->AddComponent<ScoreCountUp>();
  countUp.controller = g.controller;
  countUp.line = g.controller->scoretext;
  countUp.shown = &AddText(e, p, "ScoreShown", "SCORE : 0", rows[1], 84);
  g.controller->highscoretext = &AddText(e, p, "BestLine", "BEST : 0", rows[2], 52, kGoldColor);
  // On the run controller's object, so that it knows the best from before the run.
  auto& newBest = g.manager->AddComponent<NewBestBanner>();
  newBest.controller = g.controller;
  Image& banner = AddPanel(e, p, "NewBestBanner", Box(rows[0]).Inset(200, 6).rect(), kGoldColor);
  AddText(e, banner.gameObject, "NewBestText", "NEW BEST!", banner.rect, 64, kDarkInk);
  newBest.banner = banner.gameObject;
  newBest.title = title.gameObject;
  auto& hud = g.manager->AddComponent<HiddenUnder>();
  hud.panels = {p};
  if (GameObject* runDiamonds = e.FindAny("RunDiamondsPlate")) hud.hidden.push_back(runDiamonds);
  auto& pause = g.manager->AddComponent<HiddenUnder>();
  pause.panels = {g.continuePanel, p};
  pause.crash = g.contacts;  // a pause in the crash pause would sit under the continue offer
  if (GameObject* button = e.FindAny(names::kPauseButtonObject)) pause.hidden.push_back(button);
  std::vector<Box> figures = rows[3].Inset(30, 0).Columns({240, kRest, 20, 250, kRest}, 10);
  auto& runFigure = p->AddComponent<RunDiamondsFigure>();
  runFigure.controller = g.controller;
  runFigure.captionText = "THIS RUN \u25C6";
  runFigure.doubledCaptionText = "DOUBLED \u25C6";
  runFigure.caption =
      &AddText(e, p, "RunDiamondsLabel", runFigure.captionText, figures[0], 38, kMutedTextColor);
  g.contacts->cointxtf = &AddText(e, p, "RunDiamondsFinal", "0", figures[1], 60, kDiamondColor);
  g.contacts->cointxtf->enabled = false;  // drawn by the figure in its place
  runFigure.runLabel = g.contacts->cointxtf;
  runFigure.shown = &AddText(e, p, "RunDiamondsShown", "0", figures[1], 60, kDiamondColor);
  AddText(e, p, "BalanceLabel", "BALANCE \u25C6", figures[3], 38, kMutedTextColor);
  g.contacts->cointxttotal = &AddText(e, p, "Balance", "0", figures[4], 60, kDiamondColor);
  g.contacts->cointxttotal->gameObject->AddComponent<BalanceText>().text = g.contacts->cointxttotal;
  AddNextUnlockLine(e, p, rows[4].rect(), 40);
  mechanics* controller = g.controller;
  AddButton(
      e, p, "RestartButton", names::kPlayAgainLabel, rows[5].Inset(20, 0),
      [controller] { controller->Restart(); }, kGoButton)
      .fontSize = 84;
  std::vector<Box> shareRow = rows[7].Columns(3, 24);
  AddButton(
      e, p, "HomeButton", "HOME", shareRow[1], [controller] { controller->Home(); }, kQuietButton)
      .fontSize = 40;  // as the two shares beside it
  p->SetActive(false);
  g.contacts->panel = p;
  g.resultsPanel = p;
  g.results = {rows[6].Inset(80, 0), shareRow[0], shareRow[2], rows[8], rows[9]};
}

// The shop's and the upgrades' figures while they are open, else the results'. The doubling's
// ad pays the run's diamonds again: they fly from the run's figure.
void ConnectRewardFlights(Engine& e, GameObjects& g) {
  auto& flights = g.manager->AddComponent<RewardFlights>();
  mechanics& c = *g.controller;
  flights.balances = {c.gmmoney, c.trackmoney, c.thememoney, c.powerupMoney,
                      g.contacts->cointxttotal};
  GameObject* watchAd = e.FindAny("DoubleMoneyWatchAd");
  GameObject* runFigure = e.FindAny("RunDiamondsShown");
  if (watchAd && runFigure)
    flights.paidFrom[watchAd->GetComponent<Button>()] = runFigure->GetComponent<Text>();
}

}  // namespace

void BuildGameScene(Engine& e, const content::TileSet& tiles) {
  GameObjects g;
  g.palette = MakePalette();
  g.manager = &e.CreateObject("GameManager");
  g.controller = &g.manager->AddComponent<mechanics>();
  ConnectScoreKeeping(e, *g.controller);
  g.layers = CreateLayers(e);

  BuildWorld(e, g);
  BuildBall(e, g);
  BuildTrack(e, g, tiles);
  BuildPowerUps(e, g);
  g.revive = &g.manager->AddComponent<Respawn>();
  g.revive->player = g.ball;
  BuildHud(e, g);
  BuildRunEffects(
      e, g, {{{"MAGNET", kMagnetColor}, {"SCORE x2", kMultiplierColor}, {"BOOST", kBoostColor}}});
  BuildContinuePanel(e, g);
  BuildResultsPanel(e, g);
  // The panels of the other subsystems follow; each adds its own objects and wiring.
  BuildGameEconomy(e, g);
  g.services = BuildServicesPanels(e, g);
  g.continueAd->onClick = WatchAd(g.services);
  BuildGameMenuPanels(e, g);
  BuildGameAchievements(e, g);
  ConnectRunEnd(e, *g.contacts);
  ConnectRewardFlights(e, g);
}

}  // namespace tw::scenes
