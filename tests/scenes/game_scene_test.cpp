// The real "Game" scene with the shipped tiles: how its components, wired by the scene, behave
// together.
#include <gtest/gtest.h>

#include <string_view>

#include "achievements/achievements.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "economy/upgrade.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "scenes/achievement_panels.h"
#include "scenes/scenes.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() { scenes::RegisterScenes(engine, tiles); }
  void Load(const char* scene = names::kGameScene) {
    engine.Seed(1);
    engine.LoadSceneNow(scene);
    engine.Frame(0.01f);
  }
  template <class T>
  T& Find(const std::string& objectName) {
    GameObject* o = engine.FindAny(objectName);
    EXPECT_NE(o, nullptr) << objectName;
    return *o->GetComponent<T>();
  }
  template <class T>
  T& TheOne() {
    return *static_cast<T*>(engine.FindComponentByType(typeid(T), true));
  }

  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  testing::RecordingAudio audio;
  Services services{&audio, nullptr};
  Engine engine{prefs, services};
};

// The panels that stop play tell the store that a moment has come which the player does not
// feel; play itself never does.
TEST_F(GameSceneTest, PanelsThatStopPlayTellTheStoreOfAQuietMoment) {
  Load();
  for (int frame = 0; frame < 100; ++frame) engine.Frame(0.01f);
  EXPECT_EQ(prefs.quietMoments, 0) << "during play";
  int expected = 0;
  for (const char* panel : {"OptionsPanel", "ContinuePanel", "ResultsPanel"}) {
    GameObject* p = engine.FindAny(panel);
    ASSERT_NE(p, nullptr) << panel;
    p->SetActive(true);
    EXPECT_EQ(prefs.quietMoments, ++expected) << panel << " shown";
    p->SetActive(false);
    engine.Frame(0.01f);
    EXPECT_EQ(prefs.quietMoments, expected) << panel << " hidden";
  }
}

// The ring sits on the power-up panel, hidden when the scene starts: it still shows what has
// been bought, before the panel is opened and before any purchase.
TEST_F(GameSceneTest, TheUpgradeRingShowsTheStoredDurationsFromTheStart) {
  struct Case {
    float magnet, boost, multiplier;
  };
  for (Case c : {Case{0, 0, 0}, Case{4, 6, 5}}) {
    prefs.SetFloat(keys::kMagnet, c.magnet);
    prefs.SetFloat(keys::kBoost, c.boost);
    prefs.SetFloat(keys::kMultiplier, c.multiplier);
    Load();
    EXPECT_FALSE(engine.FindAny("PowerUpPanel")->activeInHierarchy());
    const Upgrade& upgrades = TheOne<Upgrade>();
    float maxima = static_cast<float>(upgrades.MaxMagnetDuration + upgrades.MaxBoostDuration +
                                      upgrades.MaxMultiplierDuration);
    EXPECT_FLOAT_EQ(Find<Image>("UpgradeProgress").fillAmount,
                    (c.magnet + c.boost + c.multiplier) / maxima);
  }
}

// Every scene builds its own sound switch; it shows the sound as the audio system has it, so
// the first tap after a scene change always does what it shows.
TEST_F(GameSceneTest, TheSoundSwitchShowsTheSoundAcrossSceneChanges) {
  Load(names::kMainMenuScene);
  Toggle* menuSwitch = &Find<Toggle>("SoundToggle");
  EXPECT_TRUE(menuSwitch->isOn);
  menuSwitch->SetFromInput(false);
  ASSERT_TRUE(audio.paused());

  Load(names::kGameScene);
  Toggle& runSwitch = Find<Toggle>("SoundToggle");
  EXPECT_FALSE(runSwitch.isOn) << "muted, but the run's switch shows ON";
  runSwitch.SetFromInput(true);
  EXPECT_FALSE(audio.paused()) << "the first tap did not unmute";

  Load(names::kMainMenuScene);
  EXPECT_TRUE(Find<Toggle>("SoundToggle").isOn);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The continue offer says what the player has and, when that cannot pay, why; the run's own
// diamonds are named only where they would have made up the price.
TEST_F(GameSceneTest, TheContinueOfferShowsTheBalanceAndWhyItCannotPay) {
  struct Case {
    int money, runDiamonds;
    const char* balance;
    bool shortfallShown;
    const char* shortfall;
    bool whyShown;
  };
  const Case cases[] = {
      {100, 0, "YOU HAVE \u25C6 100", true, "\u25C6 100 SHORT: WATCH THE AD INSTEAD", false},
      {199, 150, "YOU HAVE \u25C6 199", true, "\u25C6 1 SHORT: WATCH THE AD INSTEAD", true},
      {200, 0, "YOU HAVE \u25C6 200", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    Load();
    prefs.SetInt(keys::kMoney, c.money);
    TheOne<collide>().money = c.runDiamonds;
    TheOne<Respawn>().cont();
    engine.Frame(0.01f);
    EXPECT_EQ(Find<Text>("ContinueBalance").text, c.balance);
    Text& shortfall = Find<Text>("ContinueShortfall");
    EXPECT_EQ(shortfall.gameObject->activeInHierarchy(), c.shortfallShown);
    if (c.shortfallShown) EXPECT_EQ(shortfall.text, c.shortfall);
    EXPECT_EQ(Find<Text>("ContinueWhy").gameObject->activeInHierarchy(), c.whyShown);
  }
}

// The results: a NEW BEST banner in the title's place only when the run beats the best it
// started with, and the run's diamonds shown once (on the panel, not also in the HUD).
TEST_F(GameSceneTest, TheResultsMarkANewBestAndShowTheRunsDiamondsOnce) {
  struct Case {
    int bestBefore;
    float score;
    bool newBest;
  };
  for (Case c : {Case{5, 12, true}, Case{12, 12, false}, Case{1000, 12, false}}) {
    SCOPED_TRACE(c.bestBefore);
    prefs.SetInt(keys::kFirstPlay, 1);
    prefs.SetInt(keys::kHighScore, c.bestBefore);
    Load();
    EXPECT_TRUE(engine.FindAny("RunDiamondsPlate")->activeInHierarchy());
    TheOne<mechanics>().Scr = c.score;
    TheOne<collide>().GameOver();
    engine.Frame(0.01f);
    EXPECT_EQ(engine.FindAny("NewBestBanner")->activeInHierarchy(), c.newBest);
    EXPECT_EQ(engine.FindAny("GameOverTitle")->activeInHierarchy(), !c.newBest);
    EXPECT_FALSE(engine.FindAny("RunDiamondsPlate")->activeInHierarchy());
  }
}

// A locked achievement shows how far the player has got, on its button and as a bar; one with
// its reward waiting says COLLECT and one collected COLLECTED, with no bar.
TEST_F(GameSceneTest, AchievementRowsShowTheirProgressUntilUnlocked) {
  Load(names::kMainMenuScene);
  prefs.SetInt(keys::kPlayCount, 12);
  prefs.SetInt(keys::kHighScore, 245);
  prefs.SetInt(keys::kAchS50, Achievements::kCollected);
  prefs.SetInt(keys::kAchS100, Achievements::kRewardWaiting);
  TheOne<Achievements>().Open();
  engine.Frame(0.01f);
  engine.Frame(0.01f);
  struct Row {
    int index;
    const char* label;
    bool barShown;
    float filled;
  };
  // The first page's rows, then the second's: a row's look keeps up while its page is shown.
  for (Row r : {Row{1, "12/20", true, 0.6f}, Row{4, "245/500", true, 0.49f},
                Row{2, "COLLECT", false, 0}, Row{0, "COLLECTED", false, 0},
                Row{7, "245/1000", true, 0.245f}, Row{10, "LOCKED", false, 0}}) {
    SCOPED_TRACE(r.index);
    const std::string n = std::to_string(r.index);
    if (r.index >= static_cast<int>(scenes::kRowsPerPage) &&
        !Find<Button>("Collect" + n).gameObject->activeInHierarchy()) {
      Find<Button>("AchievementsNextPage").Press();
      engine.Frame(0.01f);
    }
    EXPECT_EQ(Find<Button>("Collect" + n).label, r.label);
    Slider& bar = Find<Slider>("AchievementProgress" + n);
    EXPECT_EQ(bar.gameObject->activeInHierarchy(), r.barShown);
    if (r.barShown) EXPECT_NEAR(bar.value, r.filled, 1e-4f);
  }
}

// The next unlock is the locked achievement nearest to done; the one with no measure comes
// last, and nothing is named once every achievement is unlocked.
TEST_F(GameSceneTest, TheNextUnlockIsTheLockedAchievementNearestToDone) {
  Load(names::kMainMenuScene);
  prefs.SetInt(keys::kPlayCount, 12);
  prefs.SetInt(keys::kHighScore, 45);
  EXPECT_EQ(scenes::NextUnlockText(), "NEXT: SCORE 50  45/50");
  prefs.SetInt(keys::kAchS50, Achievements::kRewardWaiting);
  EXPECT_EQ(scenes::NextUnlockText(), "NEXT: PLAY 20 GAMES  12/20");
  engine.Frame(0.01f);
  EXPECT_EQ(Find<Text>("NextUnlock").text, "NEXT: PLAY 20 GAMES  12/20");
  for (const AchievementRow& row : AchievementTable())
    if (std::string_view(row.key.name) != keys::kAchExact50.name)
      prefs.SetInt(row.key, Achievements::kCollected);
  EXPECT_EQ(scenes::NextUnlockText(), "NEXT: SCORE EXACTLY 50");
  prefs.SetInt(keys::kAchExact50, Achievements::kCollected);
  EXPECT_EQ(scenes::NextUnlockText(), "");
}

}  // namespace
}  // namespace tw
