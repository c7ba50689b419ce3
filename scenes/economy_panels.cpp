/*
 * Builds the widgets through which diamonds are spent and won in both scenes: the shop window, the
 * upgrade panel, the not-enough-diamonds message and the free gift button. The style tables become
 * materials, which go into the run controller's fields next to pointers to the widgets built here;
 * the controller, Upgrade, DoublePowerTimer and reward then work on those widgets through the
 * pointers. Button callbacks hold raw pointers to these components, so the components must live as
 * long as the buttons. The windows are built first and deactivated last, to be opened later by a
 * click. The scene's controller must exist before either scene's builder is called.
 */
#include "scenes/economy_panels.h"

#include <string>

#include "common/pref_keys.h"
#include "economy/double_power_timer.h"
#include "economy/reward.h"
#include "economy/upgrade.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "run/power_ups.h"
#include "run/shop_catalogue.h"
#include "scenes/layout.h"
#include "scenes/panel_looks.h"
#include "scenes/ui.h"
#include "services/push_notifications.h"

namespace tw::scenes {

namespace {

// ---- the looks on sale ----

struct BallStyle {
  // Serves as the tile's label, as part of its object names ("BallBLUE") and as part of its
  // material names ("BLUE ball").
  const char* name;
  // The surface is opaque, while the trail's alpha stays below 1 (0.6 to 0.75) to let the road
  // show through it.
  Color surface, trail;
};
// Row i must describe the same ball as Balls()[i]: the tile takes its name and colours from here,
// but its price and select method from there. Moving a row in one table alone would sell one ball
// under another's name.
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
  // Shown on the tile and joined to the page's name for its objects, so the road and the sky
  // called BLUE become "RoadBLUE" and "SkyBLUE".
  const char* name;
  Color color, top;
};
// In the order of Roads(), by the same index. `top` stays empty because a road's tile and material
// read `color` alone.
const std::array<WorldStyle, 4> kRoadStyles = {{
    {"BLACK", {0.13f, 0.13f, 0.15f, 1}, {}},
    {"WHITE", {0.90f, 0.91f, 0.93f, 1}, {}},
    {"BLUE", {0.08f, 0.14f, 0.45f, 1}, {}},  // deep, so that bright obstacles stand out on it
    {"RED", {0.40f, 0.04f, 0.07f, 1}, {}},
}};
// In the order of Backgrounds(), by the same index. Both colours go into the sky's gradient and
// into the two halves of its tile.
const std::array<WorldStyle, 4> kSkyStyles = {{
    {"BLUE", {0.53f, 0.78f, 0.96f, 1}, {0.25f, 0.45f, 0.85f, 1}},
    {"BLACK", {0.10f, 0.10f, 0.13f, 1}, {0.02f, 0.02f, 0.04f, 1}},
    {"PURPLE", {0.76f, 0.60f, 0.95f, 1}, {0.52f, 0.32f, 0.82f, 1}},
    {"DARK PURPLE", {0.50f, 0.16f, 0.52f, 1}, {0.10f, 0.03f, 0.24f, 1}},
}};

// Each call makes a new material, held by shared pointer, so two calls with the same name and
// colour still give two separate objects.
MaterialPtr MakeMaterial(const std::string& name, Color color, bool lit = true) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->lit = lit;
  return m;
}

// ---- the windows' layout ----

// Clear of the achievement banner along the bottom (from 1700).
constexpr Rect kWindowRect{40, 110, 1000, 1580};
constexpr Color kSelectionColor = kGoldColor;

// A window's rows: the header (title, balance, close), then the rest.
struct WindowRows {
  Box title, balance, close, body;
};
// The insets leave 920 by 1520 of the 1000 by 1580 window. In the header, the balance takes 330,
// the close button kThumb and the two gaps 20, which leaves the title 570 less kThumb.
WindowRows SplitWindow(const Rect& window) {
  std::vector<Box> rows = Box(window).Inset(40, 30).Rows({kThumb, kRest}, 20);
  std::vector<Box> header = rows[0].Columns({kRest, 330, kThumb}, 10);
  return {header[0], header[1], header[2], rows[1]};
}

// Grows the rectangle on all four sides around the same centre: by 10, a tile 200 wide at x = 100
// gives a frame 220 wide at x = 90.
Rect Grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// A diamond and the balance beside it.
Text* AddBalance(Engine& e, GameObject* parent, const std::string& name, Box where) {
  std::vector<Box> parts = where.Columns({70, kRest});
  AddText(e, parent, name + "Icon", "\u25C6", parts[0], 56, kDiamondColor);
  // The caller must keep the returned pointer in the field through which the number is refreshed;
  // until then it reads "0". It isn't centred, so the number starts beside the diamond however
  // many digits it has.
  Text& balance = AddText(e, parent, name, "0", parts[1], 64, kDiamondColor);
  balance.centered = false;
  return &balance;
}

// A page tile: the selection frame behind it, then the button that selects (and applies) it.
Button& AddTile(Engine& e, GameObject* page, const std::string& name, Rect rect,
                std::function<void()> select, Image** frame) {
  // Added before the button so that it is drawn behind it, with 10 units showing all round. The
  // grids leave 24 or 30 between tiles, so the frames of two neighbours stay 4 or 10 apart.
  Image& border = AddPanel(e, page, name + "Selected", Grown(rect, 10), kSelectionColor);
  // Hidden until chosen; the caller stores the pointer handed back through `frame` in the
  // controller's list of marks.
  border.gameObject->SetActive(false);
  *frame = &border;
  return AddButton(e, page, name, "", rect, std::move(select), kTileButton);
}

// The look at the top of a tile, its name and what it costs (or OWNED, SELECTED) below it.
Box AddTileTexts(Engine& e, Button& tile, const std::string& name, const std::string& label,
                 const ShopItem& item, IntKey selectionKey, int number) {
  // The name and the price get 50 each at the bottom, and the rest is returned for the caller to
  // draw the look in.
  std::vector<Box> rows = Box(tile.rect).Inset(16, 16).Rows({kRest, 50, 50}, 6);
  auto& look = tile.gameObject->AddComponent<ShopTileLook>();
  look.item = item;
  look.selectionKey = selectionKey;
  // Counted from 1, not 0: callers pass the table index plus one, so BLUE is ball 1 and METAL BLUE
  // ball 9.
  look.number = number;
  look.tile = &tile;
  look.name = &AddText(e, tile.gameObject, name + "Name", label, rows[1], 40);
  look.price = &AddText(e, tile.gameObject, name + "Price", PriceText(item.price), rows[2], 38,
                        kDiamondColor);
  return rows[0];
}

// ---- the shop window ----

void AssignMaterials(mechanics& shop, const ShopLooks& looks) {
  // The tables hold pointers to members of the controller, so `shop.*Balls()[i].surface` is the
  // field belonging to ball i. Looks are matched by index alone, which is why the style tables
  // must keep the same order.
  for (size_t i = 0; i < Balls().size(); ++i) {
    shop.*Balls()[i].surface = looks.balls[i];
    shop.*Balls()[i].trail = looks.trails[i];
  }
  for (size_t i = 0; i < Roads().size(); ++i) shop.*Roads()[i].material = looks.roads[i];
  for (size_t i = 0; i < Backgrounds().size(); ++i)
    shop.*Backgrounds()[i].material = looks.skies[i];
}

// Nine balls, three by three. The frame (`border`) marks the ball chosen since the scene opened;
// the tile's own look says SELECTED for the stored ball. The game also keeps a tick (`text`) on
// the ball in use when the scene opened; it is not drawn, as it would mark the old ball after a
// purchase. Choosing shows the new ball at once.
GameObject* BuildBallPage(Engine& e, GameObject* window, const WindowRows& at, mechanics& shop,
                          const ShopLooks& looks) {
  Image& page = AddPanel(e, window, "BallPage", at.body, kInsetColor);
  shop.gmmoney = AddBalance(e, page.gameObject, "BallPageBalance", at.balance);
  Box grid = Box(page.rect).Inset(24, 24);
  // Three rows have two gaps of 24 between them, so those come off the height before it is divided
  // by 3.
  float cellHeight = (grid.rect().h - 2 * 24) / 3;
  // The callbacks run long after this function has returned, so they copy this pointer; capturing
  // `shop` itself by value would copy the controller.
  mechanics* s = &shop;
  for (size_t i = 0; i < Balls().size(); ++i) {
    Rect rect = grid.Cell(static_cast<int>(i), 3, cellHeight, 24);
    std::string name = std::string("Ball") + kBallStyles[i].name;
    auto select = Balls()[i].select;
    Image* frame = nullptr;
    // The chosen ball's own method runs first, then checker(), which has to see the new choice.
    Button& tile = AddTile(
        e, page.gameObject, name, rect,
        [s, select] {
          (s->*select)();
          s->checker();
        },
        &frame);
    // Frames are pushed in table order, one a tile, so border[i] belongs to Balls()[i]; `text`
    // below is filled in the same step and keeps the same index.
    shop.border.push_back(frame);
    Box look = AddTileTexts(e, tile, name, kBallStyles[i].name, Balls()[i].item, keys::kBall,
                            static_cast<int>(i) + 1);
    // The shorter side is used both ways, since a swatch filled radially is round only in a square
    // box.
    float side = std::min(look.rect().w, look.rect().h);
    Image& swatch = AddPanel(e, tile.gameObject, name + "Look", look.Centered(side, side),
                             looks.balls[i]->color);
    swatch.radialFill = true;
    // In the tile's top right corner: 62 wide and placed 74 from the right edge, it keeps a margin
    // of 12 there and at the top.
    Image& tick = AddPanel(e, tile.gameObject, name + "InUse",
                           {rect.x + rect.w - 74, rect.y + 12, 62, 62}, {0.25f, 0.80f, 0.40f, 1});
    tick.glyph = "\u2713";
    tick.enabled = false;
    tick.gameObject->SetActive(false);
    shop.text.push_back(&tick);
  }
  return page.gameObject;
}

// Roads or skies, two by two; the frames are the page's marks.
GameObject* BuildWorldPage(Engine& e, GameObject* window, const WindowRows& at, mechanics& shop,
                           const std::string& name, const std::array<WorldLook, 4>& rows,
                           const std::array<WorldStyle, 4>& styles, bool isSky, IntKey selectionKey,
                           void (mechanics::*apply)(), std::vector<Image*>& marks) {
  Image& page = AddPanel(e, window, name + "Page", at.body, kInsetColor);
  Box grid = Box(page.rect).Inset(30, 30);
  // Two rows have a single gap of 30 between them.
  float cellHeight = (grid.rect().h - 30) / 2;
  mechanics* s = &shop;
  for (size_t i = 0; i < rows.size(); ++i) {
    Rect rect = grid.Cell(static_cast<int>(i), 2, cellHeight, 30);
    std::string tileName = name + styles[i].name;
    auto select = rows[i].select;
    Image* frame = nullptr;
    // `select` differs from tile to tile while `apply` is shared by the page (Checkerroad for
    // roads, ChangeBG for skies). The choice must be made before it is applied.
    Button& tile = AddTile(
        e, page.gameObject, tileName, rect,
        [s, select, apply] {
          (s->*select)();
          (s->*apply)();
        },
        &frame);
    // `marks` is the controller's own list, `tex` for roads and `te` for skies, so index i there
    // is tile i here.
    marks.push_back(frame);
    Box look = AddTileTexts(e, tile, tileName, styles[i].name, rows[i].item, selectionKey,
                            static_cast<int>(i) + 1)
                   .Inset(40, 10);
    // A sky shows its two colours as flat halves, `top` above the horizon colour. A road is a
    // strip of half the width: a look 400 wide loses 100 on each side and leaves 200.
    if (isSky) {
      std::vector<Box> halves = look.Rows(2);
      AddPanel(e, tile.gameObject, tileName + "Top", halves[0], styles[i].top);
      AddPanel(e, tile.gameObject, tileName + "Horizon", halves[1], styles[i].color);
    } else {
      AddPanel(e, tile.gameObject, tileName + "Look", look.Inset(look.rect().w / 4, 0),
               styles[i].color);
    }
  }
  return page.gameObject;
}

// The window starts closed, on the ball page; the marks are shown by the run controller's start.
void BuildShopWindow(Engine& e, GameObject* layer, mechanics& shop) {
  // The same set fills the controller's materials and colours the ball swatches, so a ball's tile
  // matches what is applied when it is chosen.
  ShopLooks looks = MakeShopLooks();
  AssignMaterials(shop, looks);
  mechanics* s = &shop;
  Image& window = AddWindow(e, layer, "ShopWindow", kWindowRect);
  GameObject* w = window.gameObject;
  WindowRows at = SplitWindow(window.rect);
  std::vector<Box> body = at.body.Rows({kThumb, kRest}, 24);
  // The tabs take the top of the body, and the pages built below read `at.body`, so it must be
  // narrowed to the remainder first or they would cover the tabs.
  at.body = body[1];
  Text& title = AddText(e, w, "ShopTitle", "SHOP", at.title, 90);
  title.centered = false;
  AddButton(
      e, w, "ShopClose", "\u2715", at.close, [s] { s->Shop(); }, kQuietButton);
  std::vector<Box> tabs = body[0].Columns(3, 24);
  Button& balls = AddButton(e, w, "BallsTab", "BALLS", tabs[0], [s] { s->Shopball(); });
  Button& roads = AddButton(e, w, "RoadsTab", "ROADS", tabs[1], [s] { s->Shoptrack(); });
  Button& skies = AddButton(e, w, "SkiesTab", "SKIES", tabs[2], [s] { s->Shoptheme(); });

  shop.shoppanelball = BuildBallPage(e, w, at, shop, looks);
  shop.shopt = BuildWorldPage(e, w, at, shop, "Road", Roads(), kRoadStyles, false, keys::kRoad,
                              &mechanics::Checkerroad, shop.tex);
  // All three balances share one place in the header. Each is a child of its own page, so it shows
  // and hides with that page and they don't overlap.
  shop.trackmoney = AddBalance(e, shop.shopt, "RoadPageBalance", at.balance);
  shop.themes = BuildWorldPage(e, w, at, shop, "Sky", Backgrounds(), kSkyStyles, true,
                               keys::kBackground, &mechanics::ChangeBG, shop.te);
  shop.thememoney = AddBalance(e, shop.themes, "SkyPageBalance", at.balance);
  w->AddComponent<TabLook>().tabs = {
      {&balls, shop.shoppanelball}, {&roads, shop.shopt}, {&skies, shop.themes}};
  // The ball page is left active, which makes it the one seen at the first opening.
  shop.shopt->SetActive(false);
  shop.themes->SetActive(false);
  w->SetActive(false);
  shop.shoppanel = w;
}

// ---- the upgrade panel (Game) ----

struct UpgradeLine {
  // Both the line's title and the prefix of its object names, such as "MAGNETDuration".
  const char* name;
  Color color;
  // Pointers to members of Upgrade, which let one builder create all three lines and store each
  // widget in the right field.
  Slider* Upgrade::*slider;
  Text* Upgrade::*duration;
  GameObject* Upgrade::*group;
  void (Upgrade::*buy)();
  // Feeds the price text and the button's affordable look. `buy` takes no argument, so the cost
  // comes from Upgrade's own constant instead of being a second number to keep in step.
  int cost;
};
// Line i goes into row i + 1 of the panel. A fourth line would land on the doubled chance's row
// unless another row were added for it.
const std::array<UpgradeLine, 3> kUpgradeLines = {{
    {"MAGNET",
     {0.95f, 0.45f, 0.95f, 1},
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
     {0.40f, 0.95f, 0.40f, 1},
     &Upgrade::BoostSlider,
     &Upgrade::dt3,
     &Upgrade::d3,
     &Upgrade::UpBoost,
     Upgrade::kBoostCost},
}};

// A line: the name, the duration as a bar with its seconds beside it, then the group whose first
// child is the price (it reads "MAXED OUT!" at the maximum) and whose second is the upgrade
// button (hidden then).
void BuildUpgradeLine(Engine& e, GameObject* panel, Upgrade& upgrades, const UpgradeLine& line,
                      Box where) {
  std::string name = line.name;
  std::vector<Box> rows = where.Rows({60, 50, kThumb}, 10);
  Text& title = AddText(e, panel, name + "Name", line.name, rows[0], 56, line.color);
  title.centered = false;
  std::vector<Box> bar = rows[1].Columns({kRest, 300}, 30);
  Slider& duration =
      AddSlider(e, panel, name + "Duration", bar[0].Inset(0, 8), 0, 1, 0, line.color);
  // The slider is only a display: the player must not be able to drag a duration longer.
  duration.interactable = false;
  upgrades.*line.slider = &duration;
  upgrades.*line.duration = &AddText(e, panel, name + "Seconds", "", bar[1], 52);
  // The price must be created before the button, because the group's children are told apart by
  // their order.
  GameObject& group = e.CreateObject(name + "Upgrade", panel);
  std::vector<Box> buy = rows[2].Columns({kRest, 380}, 30);
  Text& price = AddText(e, &group, name + "Price", PriceText(line.cost), buy[0], 48, kDiamondColor);
  price.centered = false;
  Upgrade* u = &upgrades;
  // Copied out of `line`, so the callback carries the method itself and not a reference to the
  // table row.
  auto buyOne = line.buy;
  Button& button = AddButton(
      e, &group, name + "Buy", "+1 SECOND", buy[1], [u, buyOne] { (u->*buyOne)(); }, kGoButton);
  ShowAffordability(button, line.cost, kGoButton);
  upgrades.*line.group = &group;
}

// The doubled chance's button: its text counts the time left while the chance runs; the
// diamond sits in the gap between the word and the price.
void BuildDoubleChance(Engine& e, GameObject* panel, Upgrade& upgrades, DoublePowerTimer& timer,
                       Box where) {
  std::vector<Box> rows = where.Rows({56, kRest}, 10);
  AddText(e, panel, "DoubleChanceTitle", "DOUBLE POWER-UP CHANCE", rows[0], 50);
  Upgrade* u = &upgrades;
  Box face = rows[1].Inset(60, 0);
  Button& button = AddButton(
      e, panel, "DoubleChanceButton", "", face, [u] { u->ActivatePowerUpChances(); },
      kPurpleButton);
  // The equal outer columns keep the 80 for the diamond in the middle of the button.
  std::vector<Box> parts = face.Inset(50, 0).Columns({kRest, 80, kRest});
  // The label runs across all three columns, as one text holds both the word and the price: the
  // face is 800 wide (920 less 60 on each side), which gives it 700.
  Text& label =
      AddText(e, button.gameObject, "DoubleChanceText", DoublePowerTimer::kAvailableText,
              Rect{parts[0].rect().x, face.rect().y, face.rect().w - 100, face.rect().h}, 52);
  label.centered = false;
  ShowAffordability(button, Upgrade::kDoubleChancePrice, kPurpleButton).label = &label;
  Text& icon =
      AddText(e, button.gameObject, "DoubleChanceDiamond", "\u25C6", parts[1], 56, kDiamondColor);
  // Upgrade and the timer are given the same button and text, so a change to either widget affects
  // both components.
  upgrades.DoubleChancesBtn = &button;
  upgrades.DoubleChanceBtnText = &label;
  upgrades.DoubleChanceDiamondImg = icon.gameObject;
  timer.DoublePower_btn = &button;
  timer.time = &label;
}

Upgrade& BuildUpgradePanel(Engine& e, GameObjects& g, GameObject* layer) {
  // Created outside the panel, so closing the panel doesn't deactivate Upgrade and the timer along
  // with it.
  GameObject& holder = e.CreateObject("Upgrades");
  auto& upgrades = holder.AddComponent<Upgrade>();
  upgrades.MaxMagnetDuration = kMaxMagnetSeconds;
  upgrades.MaxBoostDuration = kMaxBoostSeconds;
  upgrades.MaxMultiplierDuration = kMaxMultiplierSeconds;
  upgrades.audioSRC = &holder.AddComponent<AudioSource>();
  auto& timer = holder.AddComponent<DoublePowerTimer>();
  timer.MaxTime = kDoubleChanceSeconds;

  Image& panel = AddWindow(e, layer, "PowerUpPanel", kWindowRect);
  GameObject* p = panel.gameObject;
  WindowRows at = SplitWindow(panel.rect);
  Text& title = AddText(e, p, "PowerUpTitle", "POWER-UPS", at.title, 84);
  title.centered = false;
  // This balance belongs to the run controller, like those of the shop, while the panel's other
  // widgets go to Upgrade and the timer.
  g.controller->powerupMoney = AddBalance(e, p, "PowerUpBalance", at.balance);
  // Hint and ring, three upgrade lines, the doubled chance, then the close button in what is left.
  // The fifth height mirrors BuildDoubleChance: a title of 56, a gap of 10 and a button of kThumb.
  // Change them together.
  std::vector<Box> rows = at.body.Rows({110, 262, 262, 262, 56 + 10 + kThumb, kRest}, 20);
  // How far all three durations have been upgraded, as a filling circle.
  Box ring = rows[0].Columns({kRest, 110})[1];
  // A dark disc in the same square as the progress circle, added first so that it shows through
  // wherever the circle isn't filled yet.
  Image& back = AddPanel(e, p, "UpgradeProgressBack", ring, {0, 0, 0, 0.35f});
  back.radialFill = true;
  Image& progress = AddPanel(e, p, "UpgradeProgress", ring, kSelectionColor);
  progress.radialFill = true;
  upgrades.radial = &progress.gameObject->AddComponent<PowerUpRadial>();
  Text& hint = AddText(e, p, "UpgradeProgressLabel", "LONGER POWER-UPS",
                       rows[0].Columns({kRest, 110})[0], 44, kMutedTextColor);
  hint.centered = false;
  for (size_t i = 0; i < kUpgradeLines.size(); ++i)
    BuildUpgradeLine(e, p, upgrades, kUpgradeLines[i], rows[i + 1]);
  BuildDoubleChance(e, p, upgrades, timer, rows[4]);
  Upgrade* u = &upgrades;
  AddButton(
      e, p, "PowerUpClose", "CLOSE", rows[5].Centered(400, kThumb), [u] { u->TogglePowerUp(); },
      kQuietButton);
  p->SetActive(false);
  upgrades.PowerUpPanel = p;
  return upgrades;
}

// Every purchase that falls short opens it, in the shop, the upgrades and the continue offer:
// a message, so it opens above whichever of them asked.
void BuildNoMoneyPanel(Engine& e, GameObject* messages, mechanics& shop) {
  // Centred on the windows: 140 + 400 and 40 + 500 both give 540.
  Image& panel = AddWindow(e, messages, "NoMoneyPanel", {140, 700, 800, 420});
  std::vector<Box> rows = Box(panel.rect).Inset(40, 50).Rows({kRest, kThumb}, 30);
  AddText(e, panel.gameObject, "NoMoneyText", "NOT ENOUGH DIAMONDS", rows[0], 60);
  mechanics* s = &shop;
  AddButton(
      e, panel.gameObject, "NoMoneyClose", "OK", rows[1].Centered(300, kThumb),
      [s] { s->nomoneyClose(); }, kGoButton)
      .fontSize = 52;
  panel.gameObject->SetActive(false);
  shop.nomoney = panel.gameObject;
}

// The free reward's button: its text is the countdown, beside the fixed "◆ 100".
void BuildRewardButton(Engine& e, GameObject* canvas, Box where) {
  // Made without a callback, because the reward component it must call is added to the button's
  // own object and so can't exist before it.
  Button& button = AddButton(e, canvas, "RewardButton", "", where, nullptr, kGiftButton);
  auto& gift = button.gameObject->AddComponent<reward>();
  reward* r = &gift;
  button.onClick = [r] { r->GetReward(); };
  gift.rewardbtn = &button;
  std::vector<Box> parts = where.Inset(10, 0).Columns({kRest, 140});
  gift.time = &AddText(e, button.gameObject, "RewardTime", "FREE GIFT", parts[0], 44);
  AddText(e, button.gameObject, "RewardAmount", "\u25C6 " + std::to_string(reward::kDiamonds),
          parts[1], 44);
}

}  // namespace

// Each call builds a new set of materials, so a caller that needs the same objects elsewhere must
// pass the set on and not call again.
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
    // Skies are unlit, unlike balls and roads, so their colours don't depend on the scene's light.
    looks.skies[i] =
        MakeMaterial(std::string(kSkyStyles[i].name) + " sky", kSkyStyles[i].color, false);
    looks.skies[i]->isGradient = true;
    looks.skies[i]->gradientTop = kSkyStyles[i].top;
  }
  return looks;
}

// The controller's score text and the results panel must be in place already: `scr` copies the
// `score` pointer as it is now and wouldn't follow a later change.
void BuildGameEconomy(Engine& e, GameObjects& g) {
  mechanics& shop = *g.controller;
  shop.ball = g.ball;
  shop.trail = g.trail;
  shop.start = g.startRoad;
  shop.background = g.sky;
  shop.scr = shop.score;
  // Without a contacts component there is no diamond counter to share, and the field is set to
  // null.
  shop.dmnds = g.contacts ? g.contacts->cointxt : nullptr;
  BuildShopWindow(e, g.layers.panels, shop);
  // The panel's builder sets the controller's powerupMoney itself; the pointer kept here is for
  // the results button below.
  Upgrade* upgrades = &BuildUpgradePanel(e, g, g.layers.panels);
  BuildNoMoneyPanel(e, g.layers.messages, shop);
  mechanics* s = &shop;
  // Between runs, at the foot of the results.
  std::vector<Box> row = Box(g.results.shop).Columns(2, 24);
  AddButton(e, g.resultsPanel, "ResultsShop", "SHOP", row[0], [s] { s->Shop(); });
  AddButton(
      e, g.resultsPanel, "ResultsPowerUps", "POWER-UPS", row[1],
      [upgrades] { upgrades->TogglePowerUp(); }, kPurpleButton);
}

// The menu's controller gets a ball, a road and a sky to try looks on, but its trail, `scr` and
// `dmnds` aren't set here. There is no upgrade panel; the free gift is added instead.
void BuildMainMenuEconomy(Engine& e, const MenuObjects& menu) {
  mechanics& shop = *menu.controller;
  shop.ball = menu.ball;
  shop.start = menu.road;
  shop.background = menu.sky;
  mechanics* s = &shop;
  AddButton(e, menu.layers.hud, "ShopButton", "SHOP", menu.shop, [s] { s->Shop(); }).fontSize = 56;
  BuildRewardButton(e, menu.layers.hud, menu.reward);
  BuildShopWindow(e, menu.layers.panels, shop);
  BuildNoMoneyPanel(e, menu.layers.messages, shop);
  e.CreateObject("PushListener").AddComponent<PushNotifications>();
}

}  // namespace tw::scenes
