// The real buttons of both scenes, pressed as a player would (through their bindings), and what
// each one does: the panel it opens or closes, the scene it loads, the page it opens, what it
// buys. Found by the names the scenes give them, so a button bound to the wrong operation, or a
// panel line that shows another power-up's duration, fails here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "achievements/achievements.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "menus/links.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "run/collide.h"
#include "run/player_movement.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"
#include "tests/scenes/scene_driver.h"

namespace tw::scenes {
namespace {

class RecordingDevice : public Device {
 public:
  void Vibrate() override {}
  void OpenURL(const std::string& url) override { urls.push_back(url); }
  PlatformKind platform() const override { return PlatformKind::Android; }
  std::vector<std::string> urls;
};

class SceneButtonsTest : public ::testing::Test, protected SceneDriver {
 protected:
  void SetUp() override { Drive(engine_); }

  MemoryPrefStore prefs_;
  tw::testing::RecordingAudio audio_;
  RecordingDevice device_;
  Services services_{&audio_, &device_};
  Engine engine_{prefs_, services_};
};

// Each button opens its panel and the panel's close button closes it again.
struct PanelCase {
  const char* scene;
  const char* open;
  const char* panel;
  const char* close;
};

class PanelButtonsTest : public SceneButtonsTest,
                         public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelButtonsTest, OpenItsPanelAndItsCloseClosesIt) {
  const PanelCase& c = GetParam();
  Load(c.scene);
  if (std::string(c.scene) == names::kGameScene) Object("ResultsPanel").SetActive(true);
  ASSERT_FALSE(Shown(c.panel));
  Press(c.open);
  EXPECT_TRUE(Shown(c.panel));
  Press(c.close);
  EXPECT_FALSE(Shown(c.panel));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelButtonsTest,
    ::testing::Values(
        PanelCase{names::kMainMenuScene, "SettingsButton", "SettingsPanel", "SettingsClose"},
        PanelCase{names::kMainMenuScene, "MoreGamesButton", "MoreGamesPanel", "MoreGamesClose"},
        PanelCase{names::kMainMenuScene, "ShopButton", "ShopWindow", "ShopClose"},
        PanelCase{names::kMainMenuScene, "AchievementsButton", "AchievementsPanel",
                  "AchievementsClose"},
        PanelCase{names::kMainMenuScene, "StatisticsButton", "StatisticsPanel", "StatisticsClose"},
        PanelCase{names::kGameScene, "ResultsShop", "ShopWindow", "ShopClose"},
        PanelCase{names::kGameScene, "ResultsPowerUps", "PowerUpPanel", "PowerUpClose"},
        PanelCase{names::kGameScene, "AchievementsButton", "AchievementsPanel",
                  "AchievementsClose"},
        PanelCase{names::kGameScene, "StatisticsButton", "StatisticsPanel", "StatisticsClose"}),
    [](const auto& info) {
      return std::string(info.param.scene == names::kGameScene ? "Game" : "Menu") + info.param.open;
    });

TEST_F(SceneButtonsTest, TheShopTabsOpenTheirOwnPages) {
  Load(names::kMainMenuScene);
  Press("ShopButton");
  for (const auto& [tab, page] : std::vector<std::pair<std::string, std::string>>{
           {"RoadsTab", "RoadPage"}, {"SkiesTab", "SkyPage"}, {"BallsTab", "BallPage"}}) {
    Press(tab);
    EXPECT_TRUE(Shown(page)) << tab;
    EXPECT_TRUE(Object(tab).GetComponent<Button>()->selected) << tab << " does not look open";
  }
  EXPECT_FALSE(Shown("RoadPage"));
  EXPECT_FALSE(Object("RoadsTab").GetComponent<Button>()->selected);
}

// Home and play again load the scene they say, from every panel that has them.
struct LoadCase {
  const char* panel;
  const char* button;
  const char* scene;
};

class SceneLoadButtonsTest : public SceneButtonsTest,
                             public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SceneLoadButtonsTest, LoadTheSceneTheySay) {
  Load(names::kGameScene);
  Object(GetParam().panel).SetActive(true);
  long long loads = engine_.sceneLoads();
  Press(GetParam().button);
  EXPECT_EQ(engine_.sceneName(), GetParam().scene);
  EXPECT_EQ(engine_.sceneLoads(), loads + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, SceneLoadButtonsTest,
    ::testing::Values(LoadCase{"ResultsPanel", "HomeButton", names::kMainMenuScene},
                      LoadCase{"ResultsPanel", "RestartButton", names::kGameScene},
                      LoadCase{"OptionsPanel", "OptionsHome", names::kMainMenuScene}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(SceneButtonsTest, PlayOnTheMenuStartsARun) {
  Load(names::kMainMenuScene);
  Press("PlayButton");
  EXPECT_EQ(engine_.sceneName(), names::kGameScene);
}

// The link buttons open their own pages (on Android every one of them opens one).
struct LinkCase {
  const char* open;  // a button that shows the panel, if the link is on one
  const char* button;
  std::string menus::OutboundLinks::*url;
};

class LinkButtonsTest : public SceneButtonsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkButtonsTest, OpenTheirOwnPage) {
  Load(names::kMainMenuScene);
  Press(GetParam().open);
  device_.urls.clear();
  Press(GetParam().button);
  EXPECT_EQ(device_.urls, std::vector<std::string>{menus::Links().*GetParam().url});
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkButtonsTest,
    ::testing::Values(
        LinkCase{"SettingsButton", "StorePageButton", &menus::OutboundLinks::developerAndroid},
        LinkCase{"SettingsButton", "InstagramButton", &menus::OutboundLinks::instagram},
        LinkCase{"SettingsButton", "PlayStoreButton", &menus::OutboundLinks::gameStorePage},
        LinkCase{"MoreGamesButton", "DunmereButton", &menus::OutboundLinks::dunmereAndroid},
        LinkCase{"MoreGamesButton", "PollywendButton", &menus::OutboundLinks::pollywendAndroid}),
    [](const auto& info) { return std::string(info.param.button); });

// Each line of the power-up panel shows its own power-up's stored duration, and its button buys a
// second of that power-up and of no other.
struct UpgradeLineCase {
  const char* line;  // the name the line shows
  FloatKey key;
};

class UpgradeLinesTest : public SceneButtonsTest,
                         public ::testing::WithParamInterface<UpgradeLineCase> {};

TEST_P(UpgradeLinesTest, ShowAndBuyTheirOwnPowerUp) {
  const std::vector<UpgradeLineCase> lines = {
      {"MAGNET", keys::kMagnet}, {"SCORE X2", keys::kMultiplier}, {"BOOST", keys::kBoost}};
  float stored = 6;
  for (const UpgradeLineCase& l : lines) prefs_.SetFloat(l.key, stored++);  // 6, 7 and 8 s
  prefs_.SetInt(keys::kMoney, 1000);
  Load(names::kGameScene);
  Object("ResultsPanel").SetActive(true);
  Press("ResultsPowerUps");
  for (const UpgradeLineCase& l : lines)
    EXPECT_EQ(TextOf(std::string(l.line) + "Seconds"), FormatValue(prefs_.GetFloat(l.key)) + "s")
        << l.line;

  const UpgradeLineCase& bought = GetParam();
  EXPECT_EQ(TextOf(std::string(bought.line) + "Name"), bought.line);
  std::vector<float> before;
  for (const UpgradeLineCase& l : lines) before.push_back(prefs_.GetFloat(l.key));
  Press(std::string(bought.line) + "Buy");
  for (size_t i = 0; i < lines.size(); ++i) {
    bool isBought = std::string(lines[i].line) == bought.line;
    EXPECT_EQ(prefs_.GetFloat(lines[i].key), before[i] + (isBought ? 1 : 0)) << lines[i].line;
    EXPECT_EQ(TextOf(std::string(lines[i].line) + "Seconds"),
              FormatValue(prefs_.GetFloat(lines[i].key)) + "s")
        << lines[i].line;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, UpgradeLinesTest,
                         ::testing::Values(UpgradeLineCase{"MAGNET", keys::kMagnet},
                                           UpgradeLineCase{"SCORE X2", keys::kMultiplier},
                                           UpgradeLineCase{"BOOST", keys::kBoost}),
                         [](const auto& info) {
                           std::string name = info.param.line;
                           return name == "SCORE X2" ? std::string("Multiplier") : name;
                         });

// The continue offer's buttons: pay (with and without the diamonds), or decline.
TEST_F(SceneButtonsTest, TheContinueOffersButtonsPayOrEndTheRun) {
  prefs_.SetInt(keys::kMoney, 250);
  Load(names::kGameScene);
  Object("ContinuePanel").SetActive(true);
  Press("Continue200");
  EXPECT_EQ(prefs_.GetInt(keys::kMoney), 50);
  EXPECT_FALSE(Shown("ContinuePanel"));

  Object("ContinuePanel").SetActive(true);
  Press("Continue200");  // 50 left: the not-enough-diamonds panel, and nothing paid
  EXPECT_TRUE(Shown("NoMoneyPanel"));
  EXPECT_EQ(prefs_.GetInt(keys::kMoney), 50);
  Press("NoMoneyClose");
  EXPECT_FALSE(Shown("NoMoneyPanel"));
  Press("NoThanks");
  EXPECT_FALSE(Shown("ContinuePanel"));
  EXPECT_TRUE(Shown("ResultsPanel"));
}

TEST_F(SceneButtonsTest, TheOptionsPanelResumesAndOpensTheSettings) {
  Load(names::kGameScene);
  engine_.backAction();  // the back key pauses the run
  Frames(1);
  ASSERT_TRUE(Shown("OptionsPanel"));
  Press("OptionsSettings");
  EXPECT_TRUE(Shown("SettingsPanel"));
  Press("SettingsClose");
  Press("OptionsResume");
  EXPECT_FALSE(Shown("OptionsPanel"));
  // The on-screen pause does what the back key does.
  Press("PauseButton");
  EXPECT_TRUE(Shown("OptionsPanel"));
  Press("OptionsResume");
  EXPECT_FALSE(Shown("OptionsPanel"));
}

// The back key stands for the II button: while the crashed ball waits for the continue offer, and
// while the offer or the results cover that button, it does nothing.
TEST_F(SceneButtonsTest, TheBackKeyDoesNotPauseOverTheContinueOfferOrTheResults) {
  Load(names::kGameScene);
  GameObject& obstacle = engine_.CreateObject("Obstacle");
  obstacle.tag = names::kEnemyTag;
  engine_.FindObjectOfType<collide>()->OnCollisionEnter(obstacle);
  Frames(50);  // in the crash pause: the ball is down, the offer not yet up
  ASSERT_FALSE(Shown("ContinuePanel"));
  EXPECT_FALSE(Shown("PauseButton")) << "the II button is there to press in the crash pause";
  engine_.backAction();
  Frames(1);
  EXPECT_FALSE(Shown("OptionsPanel")) << "paused in the crash pause";
  Frames(110);  // past the crash pause
  ASSERT_TRUE(Shown("ContinuePanel"));
  EXPECT_FALSE(Shown("OptionsPanel")) << "the pause panel waits under the continue offer";
  engine_.backAction();
  Frames(1);
  EXPECT_FALSE(Shown("OptionsPanel")) << "paused over the continue offer";
  Press("NoThanks");
  ASSERT_TRUE(Shown("ResultsPanel"));
  engine_.backAction();
  Frames(1);
  EXPECT_FALSE(Shown("OptionsPanel")) << "paused over the results";
}

// A continue brings the II button and the back key's pause back with the ball.
TEST_F(SceneButtonsTest, TheBackKeyPausesAgainAfterAContinue) {
  prefs_.SetInt(keys::kMoney, 250);
  Load(names::kGameScene);
  GameObject& obstacle = engine_.CreateObject("Obstacle");
  obstacle.tag = names::kEnemyTag;
  engine_.FindObjectOfType<collide>()->OnCollisionEnter(obstacle);
  Frames(160);
  Press("Continue200");
  Frames(1);
  EXPECT_TRUE(Shown("PauseButton"));
  engine_.backAction();
  Frames(1);
  EXPECT_TRUE(Shown("OptionsPanel"));
}

// On the pause panel the back key goes back one step: the settings opened from it first, then
// the pause itself.
TEST_F(SceneButtonsTest, TheBackKeyClosesTheSettingsBeforeItResumes) {
  Load(names::kGameScene);
  PlayerMovement* movement = engine_.FindObjectOfType<PlayerMovement>();
  ASSERT_NE(movement, nullptr);
  engine_.backAction();
  Frames(1);
  Press("OptionsSettings");
  ASSERT_TRUE(Shown("SettingsPanel"));
  engine_.backAction();
  Frames(1);
  EXPECT_FALSE(Shown("SettingsPanel"));
  EXPECT_TRUE(Shown("OptionsPanel"));
  EXPECT_FALSE(movement->enabled) << "the run went on under the pause panel";
  engine_.backAction();
  Frames(1);
  EXPECT_FALSE(Shown("OptionsPanel"));
  EXPECT_TRUE(movement->enabled);
}

// The II button does nothing while the continue offer or the results cover it, so it is not
// shown there; it comes back with the next run.
TEST_F(SceneButtonsTest, ThePauseButtonIsNotShownUnderTheContinueOfferOrTheResults) {
  Load(names::kGameScene);
  ASSERT_TRUE(Shown("PauseButton"));
  GameObject& obstacle = engine_.CreateObject("Obstacle");
  obstacle.tag = names::kEnemyTag;
  engine_.FindObjectOfType<collide>()->OnCollisionEnter(obstacle);
  Frames(160);
  ASSERT_TRUE(Shown("ContinuePanel"));
  EXPECT_FALSE(Shown("PauseButton")) << "under the continue offer";
  Press("NoThanks");
  ASSERT_TRUE(Shown("ResultsPanel"));
  EXPECT_FALSE(Shown("PauseButton")) << "under the results";
  EXPECT_FALSE(Shown("RunDiamondsPlate")) << "the run's diamonds show twice";
}

// The list shows a page of rows at a time: the arrows turn it, each stops at its end, and the
// list opens on the page of the first reward that waits.
TEST_F(SceneButtonsTest, TheAchievementListTurnsItsPagesAndOpensWhereARewardWaits) {
  Load(names::kMainMenuScene);
  Press("AchievementsButton");
  EXPECT_TRUE(Shown("Collect0"));
  EXPECT_FALSE(Shown("Collect6"));
  EXPECT_EQ(TextOf("AchievementsPageNumber"), "1/2");
  EXPECT_FALSE(Object("AchievementsPreviousPage").GetComponent<Button>()->interactable);
  Press("AchievementsNextPage");
  EXPECT_FALSE(Shown("Collect0"));
  EXPECT_TRUE(Shown("Collect6"));
  EXPECT_TRUE(Shown("Collect10"));
  EXPECT_EQ(TextOf("AchievementsPageNumber"), "2/2");
  EXPECT_FALSE(Object("AchievementsNextPage").GetComponent<Button>()->interactable);
  Press("AchievementsPreviousPage");
  EXPECT_TRUE(Shown("Collect0"));
  Press("AchievementsClose");

  prefs_.SetInt(keys::kAchPlay100, Achievements::kRewardWaiting);  // on the second page
  Press("AchievementsButton");
  EXPECT_TRUE(Shown("Collect8"));
  EXPECT_EQ(Object("Collect8").GetComponent<Button>()->label, "COLLECT");
}

}  // namespace
}  // namespace tw::scenes
