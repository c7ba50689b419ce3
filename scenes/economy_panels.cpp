#include "scenes/economy_panels.h"

#include <string>

#include "economy/double_power_timer.h"
#include "economy/reward.h"
#include "economy/shop_catalogue.h"
#include "economy/upgrade.h"
#include "run/collide.h"
#include "run/game_names.h"
#include "run/mechanics.h"
#include "run/power_ups.h"
#include "scenes/ui.h"
#include "services/push_notifications.h"

namespace tw::scenes {

namespace {

// ---- the looks on sale ----

struct BallStyle {
  const char* name;
  Color surface, trail;
};
const std::array<BallStyle, 9> kBallStyles = {{
    {"BLUE", {0.15f, 0.45f, 0.95f, 1}, {0.45f, 0.68f, 1, 0.6f}},
    {"BLACK", {0.12f, 0.12f, 0.14f, 1}, {0.42f, 0.42f, 0.48f, 0.6f}},
    {"RED", {0.88f, 0.13f, 0.16f, 1}, {1, 0.45f, 0.40f, 0.6f}},
    {"GREEN", {0.18f, 0.78f, 0.32f, 1}, {0.55f, 1, 0.55f, 0.6f}},
    {"PINK", {1, 0.45f, 0.75f, 1}, {1, 0.72f, 0.88f, 0.6f}},
    {"FIRE", {1, 0.45f, 0.05f, 1}, {1, 0.82f, 0.15f, 0.75f}},
    {"ICE", {0.72f, 0.92f, 1, 1}, {0.92f, 0.98f, 1, 0.65f}},
    {"NEON", {0.78f, 0.20f, 1, 1}, {0.20f, 1, 0.85f, 0.75f}},
    {"METAL BLUE", {0.32f, 0.46f, 0.62f, 1}, {0.62f, 0.74f, 0.86f, 0.6f}},
}};

// A road is one colour; a sky runs from `color` at the horizon to `top`.
struct WorldStyle {
  const char* name;
  Color color, top;
};
const std::array<WorldStyle, 4> kRoadStyles = {{
    {"BLACK", {0.13f, 0.13f, 0.15f, 1}, {}},
    {"WHITE", {0.90f, 0.91f, 0.93f, 1}, {}},
    {"BLUE", {0.18f, 0.36f, 0.86f, 1}, {}},
    {"RED", {0.62f, 0.10f, 0.14f, 1}, {}},
}};
const std::array<WorldStyle, 4> kSkyStyles = {{
    {"BLUE", {0.53f, 0.78f, 0.96f, 1}, {0.25f, 0.45f, 0.85f, 1}},
    {"BLACK", {0.10f, 0.10f, 0.13f, 1}, {0.02f, 0.02f, 0.04f, 1}},
    {"PURPLE", {0.76f, 0.60f, 0.95f, 1}, {0.52f, 0.32f, 0.82f, 1}},
    {"DARK PURPLE", {0.50f, 0.16f, 0.52f, 1}, {0.10f, 0.03f, 0.24f, 1}},
}};

MaterialPtr MakeMaterial(const std::string& name, Color color, bool lit = true) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->lit = lit;
  return m;
}

// ---- look of the panels ----

constexpr Color kWindowColor{0.08f, 0.10f, 0.18f, 0.97f};
constexpr Color kPageColor{0.12f, 0.14f, 0.25f, 1};
constexpr Color kTileColor{0.20f, 0.23f, 0.36f, 1};
constexpr Color kSelectionColor{1, 0.84f, 0.20f, 1};
constexpr Rect kWindowRect{40, 240, 1000, 1440};
constexpr Rect kPageRect{60, 530, 960, 1120};

std::string PriceText(int price) { return price == 0 ? "FREE" : "\u25C6 " + std::to_string(price); }

Rect Grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// A diamond and the balance beside it, at the top right of a window.
Text* AddBalance(Engine& e, GameObject* parent, const std::string& name) {
  AddText(e, parent, name + "Icon", "\u25C6", {600, 270, 70, 90}, 60, kDiamondCyan);
  return &AddText(e, parent, name, "0", {670, 270, 250, 90}, 64, kDiamondCyan);
}

// A page tile: the selection frame behind it, then the button that selects (and applies) it.
Button& AddTile(Engine& e, GameObject* page, const std::string& name, Rect rect,
                std::function<void()> select, Image** frame) {
  Image& border = AddPanel(e, page, name + "Selected", Grown(rect, 10), kSelectionColor);
  border.gameObject->SetActive(false);
  *frame = &border;
  Button& tile = AddButton(e, page, name, "", rect, std::move(select), kTileColor);
  return tile;
}

void AddTileTexts(Engine& e, Button& tile, const std::string& name, const std::string& label,
                  int price) {
  const Rect& r = tile.rect;
  AddText(e, tile.gameObject, name + "Name", label, {r.x, r.y + r.h - 125, r.w, 55}, 40);
  AddText(e, tile.gameObject, name + "Price", PriceText(price), {r.x, r.y + r.h - 68, r.w, 55}, 38,
          kDiamondCyan);
}

// ---- the shop window ----

void AssignMaterials(mechanics& shop, const ShopLooks& looks) {
  for (size_t i = 0; i < Balls().size(); ++i) {
    shop.*Balls()[i].surface = looks.balls[i];
    shop.*Balls()[i].trail = looks.trails[i];
  }
  for (size_t i = 0; i < Roads().size(); ++i) shop.*Roads()[i].material = looks.roads[i];
  for (size_t i = 0; i < Backgrounds().size(); ++i)
    shop.*Backgrounds()[i].material = looks.skies[i];
}

// Nine balls, three by three. A tile's tick (`text`) marks the ball in use when the scene
// opened; the frame (`border`) the ball chosen since. Choosing shows the new ball at once.
GameObject* BuildBallPage(Engine& e, GameObject* window, mechanics& shop, const ShopLooks& looks) {
  Image& page = AddPanel(e, window, "BallPage", kPageRect, kPageColor);
  shop.gmmoney = AddBalance(e, page.gameObject, "BallPageBalance");
  mechanics* s = &shop;
  for (size_t i = 0; i < Balls().size(); ++i) {
    Rect rect{90 + (i % 3) * 310.0f, 560 + (i / 3) * 345.0f, 280, 320};
    std::string name = std::string("Ball") + kBallStyles[i].name;
    auto select = Balls()[i].select;
    Image* frame = nullptr;
    Button& tile = AddTile(
        e, page.gameObject, name, rect,
        [s, select] {
          (s->*select)();
          s->checker();
        },
        &frame);
    shop.border.push_back(frame);
    Image& swatch = AddPanel(e, tile.gameObject, name + "Look",
                             {rect.x + 60, rect.y + 25, 160, 160}, looks.balls[i]->color);
    swatch.radialFill = true;
    AddTileTexts(e, tile, name, kBallStyles[i].name, Balls()[i].item.price);
    Image& tick = AddPanel(e, tile.gameObject, name + "InUse",
                           {rect.x + rect.w - 74, rect.y + 12, 62, 62}, {0.25f, 0.80f, 0.40f, 1});
    tick.glyph = "\u2713";
    tick.gameObject->SetActive(false);
    shop.text.push_back(&tick);
  }
  return page.gameObject;
}

// Roads or skies, two by two; the frames are the page's marks.
GameObject* BuildWorldPage(Engine& e, GameObject* window, mechanics& shop, const std::string& name,
                           const std::array<WorldLook, 4>& rows,
                           const std::array<WorldStyle, 4>& styles, bool isSky,
                           void (mechanics::*apply)(), std::vector<Image*>& marks) {
  Image& page = AddPanel(e, window, name + "Page", kPageRect, kPageColor);
  mechanics* s = &shop;
  for (size_t i = 0; i < rows.size(); ++i) {
    Rect rect{100 + (i % 2) * 460.0f, 570 + (i / 2) * 540.0f, 420, 500};
    std::string tileName = name + styles[i].name;
    auto select = rows[i].select;
    Image* frame = nullptr;
    Button& tile = AddTile(
        e, page.gameObject, tileName, rect,
        [s, select, apply] {
          (s->*select)();
          (s->*apply)();
        },
        &frame);
    marks.push_back(frame);
    if (isSky) {
      AddPanel(e, tile.gameObject, tileName + "Top", {rect.x + 60, rect.y + 30, 300, 165},
               styles[i].top);
      AddPanel(e, tile.gameObject, tileName + "Horizon", {rect.x + 60, rect.y + 195, 300, 165},
               styles[i].color);
    } else {
      AddPanel(e, tile.gameObject, tileName + "Look", {rect.x + 120, rect.y + 30, 180, 330},
               styles[i].color);
    }
    AddTileTexts(e, tile, tileName, styles[i].name, rows[i].item.price);
  }
  return page.gameObject;
}

// The window starts closed, on the ball page; the marks are shown by the run controller's start.
void BuildShopWindow(Engine& e, GameObject* layer, mechanics& shop) {
  ShopLooks looks = MakeShopLooks();
  AssignMaterials(shop, looks);
  mechanics* s = &shop;
  Image& window = AddPanel(e, layer, "ShopWindow", kWindowRect, kWindowColor);
  GameObject* w = window.gameObject;
  AddText(e, w, "ShopTitle", "SHOP", {80, 260, 400, 110}, 90);
  AddButton(
      e, w, "ShopClose", "\u2715", {940, 250, 90, 90}, [s] { s->Shop(); }, kQuietGrey);
  AddButton(e, w, "BallsTab", "BALLS", {80, 400, 290, 100}, [s] { s->Shopball(); });
  AddButton(e, w, "RoadsTab", "ROADS", {395, 400, 290, 100}, [s] { s->Shoptrack(); });
  AddButton(e, w, "SkiesTab", "SKIES", {710, 400, 290, 100}, [s] { s->Shoptheme(); });

  shop.shoppanelball = BuildBallPage(e, w, shop, looks);
  shop.shopt = BuildWorldPage(e, w, shop, "Road", Roads(), kRoadStyles, false,
                              &mechanics::Checkerroad, shop.tex);
  shop.trackmoney = AddBalance(e, shop.shopt, "RoadPageBalance");
  shop.themes = BuildWorldPage(e, w, shop, "Sky", Backgrounds(), kSkyStyles, true,
                               &mechanics::ChangeBG, shop.te);
  shop.thememoney = AddBalance(e, shop.themes, "SkyPageBalance");
  shop.shopt->SetActive(false);
  shop.themes->SetActive(false);
  w->SetActive(false);
  shop.shoppanel = w;
}

// ---- the upgrade panel (Game) ----

struct UpgradeLine {
  const char* name;
  Color color;
  Slider* Upgrade::*slider;
  Text* Upgrade::*duration;
  GameObject* Upgrade::*group;
  void (Upgrade::*buy)();
  int cost;
};
const std::array<UpgradeLine, 3> kUpgradeLines = {{
    {"MAGNET",
     {0.85f, 0.20f, 0.85f, 1},
     &Upgrade::MagnetSlider,
     &Upgrade::dt1,
     &Upgrade::d1,
     &Upgrade::UpMagnet,
     Upgrade::kMagnetCost},
    {"SCORE X2",
     {0.98f, 0.85f, 0.10f, 1},
     &Upgrade::MultiplierSlider,
     &Upgrade::dt2,
     &Upgrade::d2,
     &Upgrade::UpMultiplier,
     Upgrade::kMultiplierCost},
    {"BOOST",
     {0.35f, 0.95f, 0.35f, 1},
     &Upgrade::BoostSlider,
     &Upgrade::dt3,
     &Upgrade::d3,
     &Upgrade::UpBoost,
     Upgrade::kBoostCost},
}};

// A line: name, duration bar and text, then the group whose first child is the price (it reads
// "MAXED OUT!" at the maximum) and whose second is the upgrade button (hidden then).
void BuildUpgradeLine(Engine& e, GameObject* panel, Upgrade& upgrades, const UpgradeLine& line,
                      float y) {
  AddText(e, panel, std::string(line.name) + "Name", line.name, {80, y, 560, 70}, 56, line.color);
  Slider& bar = AddSlider(e, panel, std::string(line.name) + "Duration", {80, y + 85, 560, 60}, 0,
                          1, 0, line.color);
  bar.interactable = false;
  upgrades.*line.slider = &bar;
  upgrades.*line.duration =
      &AddText(e, panel, std::string(line.name) + "Seconds", "", {660, y + 75, 320, 80}, 56);
  GameObject& group = e.CreateObject(std::string(line.name) + "Upgrade", panel);
  AddText(e, &group, std::string(line.name) + "Price", PriceText(line.cost), {80, y + 160, 460, 70},
          48, kDiamondCyan);
  Upgrade* u = &upgrades;
  auto buy = line.buy;
  AddButton(
      e, &group, std::string(line.name) + "Buy", "+1 SECOND", {600, y + 150, 380, 90},
      [u, buy] { (u->*buy)(); }, kGoGreen);
  upgrades.*line.group = &group;
}

// The doubled chance's button: its text counts the time left while the chance runs; the
// diamond sits in the gap between the word and the price.
void BuildDoubleChance(Engine& e, GameObject* panel, Upgrade& upgrades, DoublePowerTimer& timer) {
  AddText(e, panel, "DoubleChanceTitle", "DOUBLE POWER-UP CHANCE", {80, 1210, 920, 70}, 50);
  Upgrade* u = &upgrades;
  Button& button = AddButton(e, panel, "DoubleChanceButton", "", {140, 1290, 800, 130},
                             [u] { u->ActivatePowerUpChances(); }, {0.55f, 0.30f, 0.90f, 1});
  Text& label = AddText(e, button.gameObject, "DoubleChanceText", DoublePowerTimer::kAvailableText,
                        {200, 1290, 700, 130}, 52);
  label.centered = false;
  Text& icon = AddText(e, button.gameObject, "DoubleChanceDiamond", "\u25C6", {515, 1290, 80, 130},
                       56, kDiamondCyan);
  upgrades.DoubleChancesBtn = &button;
  upgrades.DoubleChanceBtnText = &label;
  upgrades.DoubleChanceDiamondImg = icon.gameObject;
  timer.DoublePower_btn = &button;
  timer.time = &label;
}

void BuildUpgradePanel(Engine& e, GameObjects& g, GameObject* layer) {
  GameObject& holder = e.CreateObject(names::kUpgradesObject);
  auto& upgrades = holder.AddComponent<Upgrade>();
  upgrades.MaxMagnetDuration = kMaxMagnetSeconds;
  upgrades.MaxBoostDuration = kMaxBoostSeconds;
  upgrades.MaxMultiplierDuration = kMaxMultiplierSeconds;
  upgrades.audioSRC = &holder.AddComponent<AudioSource>();
  auto& timer = holder.AddComponent<DoublePowerTimer>();
  timer.MaxTime = kDoubleChanceSeconds;

  Image& panel = AddPanel(e, layer, "PowerUpPanel", kWindowRect, kWindowColor);
  GameObject* p = panel.gameObject;
  AddText(e, p, "PowerUpTitle", "POWER-UPS", {80, 260, 520, 110}, 84);
  g.controller->powerupMoney = AddBalance(e, p, "PowerUpBalance");
  // How far all three durations have been upgraded, as a filling circle.
  Image& ring = AddPanel(e, p, "UpgradeProgressBack", {880, 400, 110, 110}, {0, 0, 0, 0.35f});
  ring.radialFill = true;
  Image& progress = AddPanel(e, p, "UpgradeProgress", {880, 400, 110, 110}, kSelectionColor);
  progress.radialFill = true;
  upgrades.radial = &progress.gameObject->AddComponent<PowerUpRadial>();
  for (size_t i = 0; i < kUpgradeLines.size(); ++i)
    BuildUpgradeLine(e, p, upgrades, kUpgradeLines[i], 430 + i * 260.0f);
  BuildDoubleChance(e, p, upgrades, timer);
  Upgrade* u = &upgrades;
  AddButton(
      e, p, "PowerUpClose", "CLOSE", {340, 1530, 400, 110}, [u] { u->TogglePowerUp(); },
      kQuietGrey);
  p->SetActive(false);
  upgrades.PowerUpPanel = p;
}

// Every purchase that falls short opens it, in the shop, the upgrades and the continue offer:
// a message, so it opens above whichever of them asked.
void BuildNoMoneyPanel(Engine& e, GameObject* messages, mechanics& shop) {
  Image& panel =
      AddPanel(e, messages, "NoMoneyPanel", {140, 700, 800, 420}, {0.1f, 0.1f, 0.15f, 0.97f});
  AddText(e, panel.gameObject, "NoMoneyText", "NOT ENOUGH DIAMONDS", {160, 760, 760, 100}, 60);
  mechanics* s = &shop;
  AddButton(e, panel.gameObject, "NoMoneyClose", "OK", {390, 940, 300, 120},
            [s] { s->nomoneyClose(); });
  panel.gameObject->SetActive(false);
  shop.nomoney = panel.gameObject;
}

// The free reward's button: its text is the countdown, beside the fixed "◆ 100".
void BuildRewardButton(Engine& e, GameObject* canvas) {
  Button& button = AddButton(e, canvas, "RewardButton", "", {560, 1300, 380, 150}, nullptr,
                             {0.95f, 0.55f, 0.15f, 1});
  auto& gift = button.gameObject->AddComponent<reward>();
  reward* r = &gift;
  button.onClick = [r] { r->GetReward(); };
  gift.rewardbtn = &button;
  gift.time = &AddText(e, button.gameObject, "RewardTime", "FREE GIFT", {570, 1300, 230, 150}, 44);
  AddText(e, button.gameObject, "RewardAmount", "\u25C6 " + std::to_string(reward::kDiamonds),
          {790, 1300, 140, 150}, 44, {1, 1, 1, 1});
}

}  // namespace

ShopLooks MakeShopLooks() {
  ShopLooks looks;
  for (size_t i = 0; i < kBallStyles.size(); ++i) {
    looks.balls[i] =
        MakeMaterial(std::string(kBallStyles[i].name) + " ball", kBallStyles[i].surface);
    looks.trails[i] =
        MakeMaterial(std::string(kBallStyles[i].name) + " trail", kBallStyles[i].trail);
  }
  for (size_t i = 0; i < kRoadStyles.size(); ++i)
    looks.roads[i] = MakeMaterial(std::string(kRoadStyles[i].name) + " road", kRoadStyles[i].color);
  for (size_t i = 0; i < kSkyStyles.size(); ++i) {
    looks.skies[i] =
        MakeMaterial(std::string(kSkyStyles[i].name) + " sky", kSkyStyles[i].color, false);
    looks.skies[i]->isGradient = true;
    looks.skies[i]->gradientTop = kSkyStyles[i].top;
  }
  return looks;
}

void BuildGameEconomy(Engine& e, GameObjects& g) {
  mechanics& shop = *g.controller;
  shop.ball = g.ball;
  shop.trail = g.trail;
  shop.start = e.FindAny(names::kStartRoadObject);
  shop.background = e.FindAny(names::kSkyObject);
  shop.scr = shop.score;
  shop.dmnds = g.contacts ? g.contacts->cointxt : nullptr;
  BuildShopWindow(e, g.layers.panels, shop);
  BuildUpgradePanel(e, g, g.layers.panels);
  BuildNoMoneyPanel(e, g.layers.messages, shop);
  Upgrade* upgrades = e.FindAny(names::kUpgradesObject)->GetComponent<Upgrade>();
  mechanics* s = &shop;
  // Between runs, below the results.
  AddButton(e, g.resultsPanel, "ResultsShop", "SHOP", {110, 1460, 420, 120}, [s] { s->Shop(); });
  AddButton(e, g.resultsPanel, "ResultsPowerUps", "POWER-UPS", {550, 1460, 420, 120},
            [upgrades] { upgrades->TogglePowerUp(); }, {0.55f, 0.30f, 0.90f, 1});
}

void BuildMainMenuEconomy(Engine& e, const MainMenuObjects& menu) {
  mechanics& shop = *menu.controller;
  shop.ball = menu.ball;
  shop.start = menu.road;
  shop.background = menu.sky;
  AddText(e, menu.layers.hud, "BalanceIcon", "\u25C6", {670, 60, 70, 90}, 60, kDiamondCyan);
  mechanics* s = &shop;
  AddButton(e, menu.layers.hud, "ShopButton", "SHOP", {140, 1300, 380, 150}, [s] { s->Shop(); });
  BuildRewardButton(e, menu.layers.hud);
  BuildShopWindow(e, menu.layers.panels, shop);
  BuildNoMoneyPanel(e, menu.layers.messages, shop);
  e.CreateObject("PushListener").AddComponent<PushNotifications>();
}

}  // namespace tw::scenes
