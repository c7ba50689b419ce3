// The ball, road and background shops: every item on sale at its price and one diamond short,
// owned items, and applying the stored selections to the ball, the road and the sky.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "run/track.h"
#include "scenes/economy_panels.h"
#include "tests/economy/economy_test_support.h"

namespace tw {
namespace {

// The run controller with the marks and panels the shops touch, and the shop's materials.
class ShopTest : public testing::EngineTest {
 protected:
  // Only the recorder's address is handed over. The recorder reads `prefs` through a reference, so
  // it depends on the base fixture, which is constructed before it and destroyed after it.
  ShopTest() { services.analytics = &analytics; }

  // Builds the scene first and stores the selections last, so every test starts with the three
  // free items selected, whatever was stored before. It must run before anything touches `shop`.
  void BuildShop() {
    Build([this](Engine& e) {
      shop = &e.CreateObject("GameManager").AddComponent<mechanics>();
      shop->nomoney = &e.CreateObject("NoMoney");
      shop->nomoney->SetActive(false);
      // The row sizes follow the selection numbers: balls use 1 to 9, roads and skies 1 to 4, and
      // the mark of selection n sits at index n - 1.
      AddMarks(e, shop->text, 9);
      AddMarks(e, shop->border, 9);
      AddMarks(e, shop->tex, 4);
      AddMarks(e, shop->te, 4);
      scenes::ShopLooks looks = scenes::MakeShopLooks();
      // The tests compare material pointers, so this copy has to come from the same `looks` that
      // the shop's fields are filled from.
      materials = looks;
      for (size_t i = 0; i < 9; ++i) shop->*BallField(i) = looks.balls[i];
      shop->blackroad = looks.roads[0];
      shop->whiteroad = looks.roads[1];
      shop->blueroad = looks.roads[2];
      shop->redroad = looks.roads[3];
      shop->bg = looks.skies[0];
      shop->bgblack = looks.skies[1];
      shop->bgpurple = looks.skies[2];
      shop->purpgrad = looks.skies[3];
    });
    // These are the numbers of the black ball, the white road and the blue sky, which have no row
    // in `kSales` because they cost nothing.
    prefs.SetInt(keys::kBall, 2);
    prefs.SetInt(keys::kRoad, 2);
    prefs.SetInt(keys::kBackground, 1);
  }
  // Maps a zero-based index to the shop's material field, in selection order: selection 1 is
  // `blue` at index 0, selection 6 is `fire` at index 5. The index is not checked, so it must stay
  // below 9, and the order must match `looks.balls`.
  static MaterialPtr mechanics::*BallField(size_t i) {
    static MaterialPtr mechanics::*const fields[] = {
        &mechanics::blue,  &mechanics::black, &mechanics::red,
        &mechanics::green, &mechanics::pink,  &mechanics::fire,
        &mechanics::ice,   &mechanics::neon,  &mechanics::metalblue};
    return fields[i];
  }
  // Marks start hidden, so one that shows after a press was switched on by that press.
  static void AddMarks(Engine& e, std::vector<Image*>& marks, int count) {
    for (int i = 0; i < count; ++i) {
      Image& mark = e.CreateObject("Mark").AddComponent<Image>();
      mark.gameObject->SetActive(false);
      marks.push_back(&mark);
    }
  }
  // Turns a row of marks into plain flags, so that one comparison covers the mark that should show
  // and all those that should not.
  static std::vector<bool> Shown(const std::vector<Image*>& marks) {
    std::vector<bool> shown;
    for (Image* m : marks) shown.push_back(m->gameObject->activeSelf());
    return shown;
  }

  // Each event's snapshot holds just these keys, and the sale test reads it with `at`, which
  // throws on a key that is not listed. A new item therefore needs its ownership key added here as
  // well as a row in `kSales`.
  testing::RecordingAnalytics analytics{
      prefs,
      {keys::kMoney, keys::kBall, keys::kRoad, keys::kBackground, keys::kBallCount, keys::kBallBlue,
       keys::kBallRed, keys::kBallGreen, keys::kBallPink, keys::kBallFire, keys::kBallIce,
       keys::kBallNeon, keys::kBallMetalBlue, keys::kRoadBlack, keys::kRoadBlue, keys::kRoadRed,
       keys::kBgBlack, keys::kBgPurple, keys::kBgPurpleGradient}};
  // Null until BuildShop runs, and pointed at the new component on each further build.
  mechanics* shop = nullptr;
  scenes::ShopLooks materials;
};

// One item on sale: the method its button calls and what a purchase must leave in the store and in
// analytics.
struct SaleCase {
  const char* name;
  void (mechanics::*select)();
  int price;
  IntKey selectionKey;
  // Counts from 1, so the item's mark is at `selection - 1`.
  int selection;
  IntKey ownershipKey;
  // Spelled out as text rather than taken from the event constants, so a changed constant makes
  // the test fail.
  const char* event;
  bool isBall;
};

// The event text need not match the row's own name: the neon ball expects "MixNeonBall" and the
// red road "GreenRoad". Within one selection key the numbers skip the free item, so balls go 1, 3,
// 4 and on to 9.
const SaleCase kSales[] = {
    {"BlueBall", &mechanics::ChangeMaterialblue, 500, keys::kBall, 1, keys::kBallBlue, "BlueBalls",
     true},
    {"RedBall", &mechanics::ChangeMaterialred, 500, keys::kBall, 3, keys::kBallRed, "RedBall",
     true},
    {"GreenBall", &mechanics::ChangeMaterialgreen, 500, keys::kBall, 4, keys::kBallGreen,
     "GreenBall", true},
    {"PinkBall", &mechanics::ChangeMaterialpink, 500, keys::kBall, 5, keys::kBallPink, "PinkBall",
     true},
    {"FireBall", &mechanics::ChangeMaterialfire, 1000, keys::kBall, 6, keys::kBallFire, "FireBall",
     true},
    {"IceBall", &mechanics::ChangeMaterialice, 1000, keys::kBall, 7, keys::kBallIce, "IceBall",
     true},
    {"NeonBall", &mechanics::ChangeMaterialneon, 1000, keys::kBall, 8, keys::kBallNeon,
     "MixNeonBall", true},
    {"MetalBlueBall", &mechanics::ChangeMaterialmetalblue, 500, keys::kBall, 9,
     keys::kBallMetalBlue, "MetalBlueBall", true},
    {"BlackRoad", &mechanics::ChangeRoadBlack, 1200, keys::kRoad, 1, keys::kRoadBlack, "BlackRoad",
     false},
    {"BlueRoad", &mechanics::ChangeRoadBlue, 1200, keys::kRoad, 3, keys::kRoadBlue, "BlueRoad",
     false},
    {"RedRoad", &mechanics::ChangeRoadRed, 1200, keys::kRoad, 4, keys::kRoadRed, "GreenRoad",
     false},
    {"BlackSky", &mechanics::ChangeBGBlack, 1000, keys::kBackground, 2, keys::kBgBlack, "BlackBG",
     false},
    {"PurpleSky", &mechanics::ChangeBGPurple, 1000, keys::kBackground, 3, keys::kBgPurple,
     "PurpleBG", false},
    {"PurpleGradientSky", &mechanics::ChangeBGPurpgrad, 1000, keys::kBackground, 4,
     keys::kBgPurpleGradient, "DarkPurpleBG", false},
};

// ShopTest already brings in the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SaleTest : public ShopTest, public ::testing::WithParamInterface<SaleCase> {
 protected:
  // Picks the row that shows the current item's selection. Roads and skies are told apart by the
  // name of the selection key, and whatever is neither a ball nor a road falls through to the sky
  // row.
  const std::vector<Image*>& Marks() const {
    const SaleCase& c = GetParam();
    return c.isBall ? shop->border : c.selectionKey.name == keys::kRoad.name ? shop->tex : shop->te;
  }
};

TEST_P(SaleTest, ABalanceEqualToThePriceBuysAndReportsAfterTheKeysAreStored) {
  const SaleCase& c = GetParam();
  BuildShop();
  // The exact price is the edge of being able to pay: 500 for the blue ball must buy it and leave
  // 0, so a check for strictly more than the price would fail here.
  prefs.SetInt(keys::kMoney, c.price);
  (shop->*c.select)();

  EXPECT_EQ(prefs.GetInt(keys::kMoney), 0);
  EXPECT_EQ(prefs.GetInt(c.selectionKey), c.selection);
  EXPECT_EQ(prefs.GetInt(c.ownershipKey), 1);
  EXPECT_EQ(prefs.GetInt(keys::kBallCount), c.isBall ? 1 : 0);
  ASSERT_EQ(analytics.sent.size(), 1u);
  const auto& sent = analytics.sent[0];
  EXPECT_EQ(sent.name, c.event);
  EXPECT_EQ(sent.parameter, "Times");
  EXPECT_EQ(sent.value, 1);
  // These values were read inside LogEvent. Had the event gone out before the charge was stored,
  // the snapshot would still hold the full price, although the checks on the final store above
  // would pass.
  EXPECT_EQ(sent.store.at(keys::kMoney.name), 0);
  EXPECT_EQ(sent.store.at(c.selectionKey.name), c.selection);
  EXPECT_EQ(sent.store.at(c.ownershipKey.name), 1);
  EXPECT_EQ(sent.store.at(keys::kBallCount.name), c.isBall ? 1 : 0);
  // Exactly one mark may show. For the red ball, selection 3, that is index 2 of 9; for the black
  // sky, selection 2, it is index 1 of 4.
  std::vector<bool> expected(Marks().size(), false);
  expected[static_cast<size_t>(c.selection - 1)] = true;
  EXPECT_EQ(Shown(Marks()), expected);
  EXPECT_FALSE(shop->nomoney->activeSelf());
}

TEST_P(SaleTest, OneDiamondShortOnlyTogglesThePanel) {
  const SaleCase& c = GetParam();
  BuildShop();
  // Read after BuildShop, so this is the free item's number: 2 for balls and roads, 1 for skies.
  int selectedBefore = prefs.GetInt(c.selectionKey);
  prefs.SetInt(keys::kMoney, c.price - 1);
  (shop->*c.select)();

  EXPECT_TRUE(shop->nomoney->activeSelf());
  EXPECT_EQ(prefs.GetInt(keys::kMoney), c.price - 1);
  EXPECT_EQ(prefs.GetInt(c.selectionKey), selectedBefore);
  // HasKey is stricter than comparing with 0: a refused purchase must not even write a zero under
  // these keys.
  EXPECT_FALSE(prefs.HasKey(c.ownershipKey));
  EXPECT_FALSE(prefs.HasKey(keys::kBallCount));
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_EQ(Shown(Marks()), std::vector<bool>(Marks().size(), false));

  (shop->*c.select)();  // pressed again while the panel shows: the panel hides
  EXPECT_FALSE(shop->nomoney->activeSelf());
}

TEST_P(SaleTest, AnOwnedItemChangesOnlyTheSelectionAndTheMarks) {
  const SaleCase& c = GetParam();
  BuildShop();
  prefs.SetInt(c.ownershipKey, 1);
  // With nothing to spend, a shop that overlooked the ownership key would open the panel instead
  // of selecting the item.
  prefs.SetInt(keys::kMoney, 0);
  (shop->*c.select)();

  EXPECT_EQ(prefs.GetInt(c.selectionKey), c.selection);
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 0);
  EXPECT_EQ(prefs.GetInt(c.ownershipKey), 1);
  EXPECT_FALSE(prefs.HasKey(keys::kBallCount));
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_FALSE(shop->nomoney->activeSelf());
  EXPECT_TRUE(Marks()[static_cast<size_t>(c.selection - 1)]->gameObject->activeSelf());
}

// The row's name becomes part of the test's name, so it must be unique and hold only characters
// gtest accepts there, which rules out spaces.
INSTANTIATE_TEST_SUITE_P(EveryItemOnSale, SaleTest, ::testing::ValuesIn(kSales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, TheFreeItemsNeverChargeAndReportNothing) {
  BuildShop();
  // An empty balance shows that these three need neither diamonds nor an ownership key, since none
  // is stored for them.
  prefs.SetInt(keys::kMoney, 0);
  shop->ChangeMaterialblack();
  shop->ChangeRoadWhite();
  shop->ChangeBGBlue();
  EXPECT_EQ(prefs.GetInt(keys::kBall), 2);
  EXPECT_EQ(prefs.GetInt(keys::kRoad), 2);
  EXPECT_EQ(prefs.GetInt(keys::kBackground), 1);
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 0);
  EXPECT_FALSE(shop->nomoney->activeSelf());
  EXPECT_TRUE(analytics.sent.empty());
}

// The loop's value goes under the blue ball's own ownership key. Any non-zero number counts as
// owned, negative ones too, and selecting the ball must leave that number as it is instead of
// rewriting it to 1.
TEST_F(ShopTest, TheBlueBallIsOwnedWheneverBlackIsNonZero) {
  for (int black : {1, 7, -3}) {
    SCOPED_TRACE(black);
    // Building again puts the ball selection back to 2, so each round has to make the change to 1
    // itself.
    BuildShop();
    prefs.SetInt(keys::kBallBlue, black);
    prefs.SetInt(keys::kMoney, 0);
    shop->ChangeMaterialblue();
    EXPECT_EQ(prefs.GetInt(keys::kBall), 1);
    EXPECT_EQ(prefs.GetInt(keys::kBallBlue), black);
    EXPECT_FALSE(shop->nomoney->activeSelf());
    EXPECT_TRUE(analytics.sent.empty());
  }
}

TEST_F(ShopTest, BallCountRisesByOnePerBallBoughtAndNeverOnAReselection) {
  BuildShop();
  int bought = 0;
  for (const SaleCase& c : kSales) {
    if (!c.isBall) continue;
    // Topped up for each ball, so that the balance never decides the outcome; the dearest ball
    // costs 1000.
    prefs.SetInt(keys::kMoney, 5000);
    (shop->*c.select)();
    // EXPECT_EQ evaluates its arguments once, so the increment inside it is counted once per ball.
    EXPECT_EQ(prefs.GetInt(keys::kBallCount), ++bought) << c.name;
    (shop->*c.select)();
    EXPECT_EQ(prefs.GetInt(keys::kBallCount), bought) << c.name << " again";
  }
  shop->ChangeMaterialblack();
  // The table has eight balls on sale. The free black one adds neither to the count nor to the
  // events, and the second presses added no events either.
  EXPECT_EQ(prefs.GetInt(keys::kBallCount), 8);
  EXPECT_EQ(analytics.sent.size(), 8u);
}

TEST_F(ShopTest, ABallSelectionMovesTheFrameAndHidesItsTick) {
  BuildShop();
  // Ticks are created hidden like the other marks, so they are all shown first; otherwise hiding
  // one could not be seen.
  for (Image* tick : shop->text) tick->gameObject->SetActive(true);
  prefs.SetInt(keys::kMoney, 500);
  shop->ChangeMaterialred();
  std::vector<bool> frames(9, false), ticks(9, true);
  // The red ball is selection 3, hence index 2 in both rows. The frame appears there while the
  // tick disappears, and the other eight ticks stay.
  frames[2] = true;
  ticks[2] = false;
  EXPECT_EQ(Shown(shop->border), frames);
  EXPECT_EQ(Shown(shop->text), ticks);
}

// ---- applying the stored selections ----

class ApplyTest : public ShopTest {
 protected:
  void BuildWorld() {
    BuildShop();
    // Some tests build the world several times; without this the list would still hold the roads
    // of the previous build.
    layoutRoads.clear();
    Engine& e = engine;
    GameObject& ballObject = e.CreateObject("Ball");
    ballMesh = &ballObject.AddComponent<MeshRenderer>();
    ballMesh->material = sceneMaterial;
    shop->ball = &ballObject;
    GameObject& trailObject = e.CreateObject("Trail");
    trail = &trailObject.AddComponent<TrailRenderer>();
    shop->trail = &trailObject;
    GameObject& startObject = e.CreateObject("StartRoad");
    startMesh = &startObject.AddComponent<MeshRenderer>();
    startMesh->material = sceneMaterial;
    shop->start = &startObject;
    // No field of the shop is set to this pool, so Checkerroad has to reach the layouts without
    // help from the test.
    auto& pool = e.CreateObject("Track").AddComponent<poolmanager>();
    for (int i = 0; i < 2; ++i) {
      GameObject& layout = e.CreateTemplate("Tile");
      // The road's renderer sits on a child of the layout, not on the layout itself.
      GameObject& road = e.CreateTemplate("Road", &layout);
      auto& mesh = road.AddComponent<MeshRenderer>();
      mesh.material = sceneMaterial;
      layoutRoads.push_back(&mesh);
      pool.tilePrefabs.push_back(&layout);
    }
    GameObject& sky = e.CreateObject("Sky");
    skyBox = &sky.AddComponent<SkyBox>();
    skyBox->material = sceneMaterial;
    shop->background = &sky;
    scr = &e.CreateObject("Score").AddComponent<Text>();
    dmnds = &e.CreateObject("Diamonds").AddComponent<Text>();
    // A colour that is clearly not white, so the tests can tell texts that were turned white from
    // texts left alone.
    scr->color = dmnds->color = {0.2f, 0.3f, 0.4f, 1};
    shop->scr = scr;
    shop->dmnds = dmnds;
  }

  // Every renderer and the sky start with this one material, which is none of the shop's, so
  // comparing pointers shows whether a look was applied.
  MaterialPtr sceneMaterial = std::make_shared<Material>();
  MeshRenderer* ballMesh = nullptr;
  TrailRenderer* trail = nullptr;
  MeshRenderer* startMesh = nullptr;
  std::vector<MeshRenderer*> layoutRoads;
  SkyBox* skyBox = nullptr;
  Text* scr = nullptr;
  Text* dmnds = nullptr;
};

TEST_F(ApplyTest, TheStoredBallGoesOnTheBallAndItsColourOnTheTrail) {
  BuildWorld();
  prefs.SetInt(keys::kBall, 6);
  // BuildShop sets no trail materials, so the test supplies the one for the fire ball. Selection 6
  // is index 5 in `balls`, and the trail takes only the material's colour.
  shop->firet = std::make_shared<Material>();
  shop->firet->color = {1, 0.8f, 0.1f, 0.7f};
  shop->checker();
  EXPECT_EQ(ballMesh->material, materials.balls[5]);
  EXPECT_EQ(trail->color, shop->firet->color);
}

TEST_F(ApplyTest, TheStoredRoadGoesOnEveryLayoutAndTheStartPiece) {
  BuildWorld();
  prefs.SetInt(keys::kRoad, 4);
  shop->Checkerroad();
  for (MeshRenderer* road : layoutRoads) EXPECT_EQ(road->material, materials.roads[3]);
  EXPECT_EQ(startMesh->material, materials.roads[3]);
}

TEST_F(ApplyTest, DarkSkiesTurnTheTwoTextsWhite) {
  struct Case {
    int bgmat;
    bool white;
  };
  for (Case c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
    SCOPED_TRACE(c.bgmat);
    // A fresh world for each case gives the texts their own colour back. Without it, sky 3 would
    // be checked against the white left by sky 2.
    BuildWorld();
    prefs.SetInt(keys::kBackground, c.bgmat);
    shop->ChangeBG();
    EXPECT_EQ(skyBox->material, materials.skies[static_cast<size_t>(c.bgmat - 1)]);
    Color expected = c.white ? Color{1, 1, 1, 1} : Color{0.2f, 0.3f, 0.4f, 1};
    EXPECT_EQ(scr->color, expected);
    EXPECT_EQ(dmnds->color, expected);
  }
}

TEST_F(ApplyTest, SelectionsOutsideTheirRangeLeaveTheScenesOwnLook) {
  for (int value : {0, -1, 10}) {
    SCOPED_TRACE(value);
    BuildWorld();
    prefs.SetInt(keys::kBall, value);
    // Balls end at 9 but roads and skies at 4, so the first number past the end is 10 for the ball
    // and 5 for the other two.
    prefs.SetInt(keys::kRoad, value == 10 ? 5 : value);
    prefs.SetInt(keys::kBackground, value == 10 ? 5 : value);
    shop->checker();
    shop->Checkerroad();
    shop->ChangeBG();
    EXPECT_EQ(ballMesh->material, sceneMaterial);
    EXPECT_EQ(startMesh->material, sceneMaterial);
    for (MeshRenderer* road : layoutRoads) EXPECT_EQ(road->material, sceneMaterial);
    EXPECT_EQ(skyBox->material, sceneMaterial);
  }
}

}  // namespace
}  // namespace tw
