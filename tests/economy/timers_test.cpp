// The free reward and the doubled chance end on the time left stored in the previous frame, the
// counted time rounded with halves to even; and the upgrade panel at its maxima.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "economy/double_power_timer.h"
#include "economy/reward.h"
#include "economy/upgrade.h"
#include "run/mechanics.h"
#include "run/power_ups.h"
#include "run/track.h"
#include "tests/economy/economy_test_support.h"

namespace tw {
namespace {

// Quarter-second frames land exactly on 300.5, which a float holds exactly.
constexpr float kQuarter = 0.25f;

// The button, its text and the reward share one object. Stored values that the reward should find
// at load have to be set before BuildReward, while those set afterwards act on a scene already
// built.
class RewardTest : public testing::EngineTest {
 protected:
  RewardTest() { services.analytics = &analytics; }
  void BuildReward() {
    Build([this](Engine& e) {
      GameObject& o = e.CreateObject("RewardButton");
      button = &o.AddComponent<Button>();
      time = &o.AddComponent<Text>();
      // A text of the scene's own, different from what the reward writes, so a test can see
      // whether it was replaced.
      time->text = "FREE GIFT";
      gift = &o.AddComponent<reward>();
      gift->rewardbtn = button;
      gift->time = time;
    });
  }
  void Frame(float dt) { engine.Frame(dt); }

  testing::RecordingAnalytics analytics{prefs, {keys::kMoney, keys::kRewardWaiting}};
  Button* button = nullptr;
  Text* time = nullptr;
  reward* gift = nullptr;
};

TEST_F(RewardTest, ReadyOneFrameAfterTheCountRoundsPastTheWait) {
  BuildReward();
  gift->GetReward();
  // Jumps to the end of the five-minute wait instead of playing 1200 quarter-second frames.
  gift->Seconds = 300;
  Frame(kQuarter);  // 300.25
  Frame(kQuarter);  // 300.5 rounds to 300: nothing left, still waiting
  EXPECT_EQ(time->text, "0 m 0 s");
  EXPECT_FALSE(button->interactable);
  Frame(kQuarter);  // 300.75 rounds to 301: over, decided in the next frame
  // 300 - 301 gives -1. The frame that stores it has already made its decision from the 0 stored
  // before, so the button stays locked for one more frame.
  EXPECT_EQ(prefs.GetInt(keys::kRewardLeft), -1);
  EXPECT_FALSE(button->interactable);
  Frame(kQuarter);
  EXPECT_EQ(time->text, "COLLECT : ");
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(prefs.GetInt(keys::kRewardWaiting), 0);
  Frame(kQuarter);  // stays ready
  EXPECT_EQ(time->text, "COLLECT : ");
}

TEST_F(RewardTest, CollectingPaysThenReportsAndRestartsTheFullWait) {
  BuildReward();
  prefs.SetInt(keys::kMoney, 40);
  // Left over from an earlier count. If it were carried on, the text below would read "3 m 0 s",
  // as 300 - 120 leaves 180.
  prefs.SetFloat(keys::kRewardSeconds, 120);
  gift->GetReward();
  ASSERT_EQ(analytics.sent.size(), 1u);
  EXPECT_EQ(analytics.sent[0].name, "Reward");
  // The reward is 100 diamonds, 40 + 100 = 140, and both the payment and the waiting flag must be
  // stored by the time the event is sent.
  EXPECT_EQ(analytics.sent[0].store.at(keys::kMoney.name), 140);
  EXPECT_EQ(analytics.sent[0].store.at(keys::kRewardWaiting.name), 1);
  Frame(kQuarter);
  // One frame counts 0.25 seconds, which rounds to 0, so the full 300 seconds are still shown.
  EXPECT_EQ(time->text, "5 m 0 s");
}

TEST_F(RewardTest, AReadyButtonKeepsTheScenesTextAtTheNextLoad) {
  // The state a finished wait leaves behind, stored before the scene is built so that the reward
  // loads it as already over.
  prefs.SetInt(keys::kRewardWaiting, 0);
  prefs.SetInt(keys::kRewardLeft, -1);
  BuildReward();
  Frame(kQuarter);
  // "COLLECT : " is written when a wait ends during play, as in the first test; a reward that is
  // ready at load leaves the text alone.
  EXPECT_EQ(time->text, "FREE GIFT");
  EXPECT_TRUE(button->interactable);
}

// ---- the doubled chance and the upgrade panel, in one scene as in the game ----

class UpgradeTest : public testing::EngineTest {
 protected:
  UpgradeTest() { services.analytics = &analytics; }
  // The parameters run magnet, boost, multiplier, whereas the panel's groups run magnet,
  // multiplier, boost. The defaults all lie above the first duration of 5, so each line starts
  // with room to grow.
  void BuildPanel(int maxMagnet = 15, int maxBoost = 10, int maxMultiplier = 12) {
    Build([=, this](Engine& e) {
      e.CreateObject("DoubleChance").AddComponent<DoubleChanceSingleton>();
      GameObject& manager = e.CreateObject("GameManager");
      shop = &manager.AddComponent<mechanics>();
      shop->nomoney = &e.CreateObject("NoMoney");
      shop->nomoney->SetActive(false);
      timers = &manager.AddComponent<PowerUpManager>();
      GameObject& holder = e.CreateObject("Upgrades");
      upgrades = &holder.AddComponent<Upgrade>();
      upgrades->MaxMagnetDuration = maxMagnet;
      upgrades->MaxBoostDuration = maxBoost;
      upgrades->MaxMultiplierDuration = maxMultiplier;
      upgrades->audioSRC = &holder.AddComponent<AudioSource>();
      timer = &holder.AddComponent<DoublePowerTimer>();
      timer->MaxTime = 600;
      timer->DoublePower_btn = &e.CreateObject("DoubleChanceButton").AddComponent<Button>();
      timer->time = &e.CreateObject("DoubleChanceText").AddComponent<Text>();
      upgrades->DoubleChanceDiamondImg = &e.CreateObject("Diamond");
      // Ties each group to its duration text and its bar: 1 is the magnet, 2 the multiplier and 3
      // the boost.
      for (auto [group, text, slider] :
           {std::tuple{&Upgrade::d1, &Upgrade::dt1, &Upgrade::MagnetSlider},
            std::tuple{&Upgrade::d2, &Upgrade::dt2, &Upgrade::MultiplierSlider},
            std::tuple{&Upgrade::d3, &Upgrade::dt3, &Upgrade::BoostSlider}}) {
        GameObject& g = e.CreateObject("Group");
        // The order of creation matters: the price becomes child 0 and the buy button child 1,
        // which is how GroupText and BuyShown find them.
        e.CreateObject("Price", &g).AddComponent<Text>().text = "200";
        e.CreateObject("Buy", &g);
        upgrades->*group = &g;
        upgrades->*text = &e.CreateObject("Duration").AddComponent<Text>();
        upgrades->*slider = &e.CreateObject("Bar").AddComponent<Slider>();
      }
    });
    Frames(1);  // the start phase: first-run durations, then the panel's texts
  }
  static std::string GroupText(GameObject* group) {
    return group->Child(0)->GetComponent<Text>()->text;
  }
  static bool BuyShown(GameObject* group) { return group->Child(1)->activeSelf(); }

  testing::RecordingAnalytics analytics{prefs, {keys::kMoney, keys::kDoubleRunning}};
  mechanics* shop = nullptr;
  PowerUpManager* timers = nullptr;
  Upgrade* upgrades = nullptr;
  DoublePowerTimer* timer = nullptr;
};

TEST_F(UpgradeTest, TheStepThatReachesTheMaximumMarksTheLineMaxedOut) {
  BuildPanel();
  // One second below the maximum of 12, so a single step reaches it; 250 diamonds are exactly the
  // price of that step.
  prefs.SetFloat(keys::kMultiplier, 11);
  prefs.SetInt(keys::kMoney, 250);
  upgrades->UpMultiplier();
  EXPECT_EQ(prefs.GetFloat(keys::kMultiplier), 12);
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 0);
  EXPECT_EQ(upgrades->dt2->text, "12 SECONDS");
  EXPECT_EQ(GroupText(upgrades->d2), "MAXED OUT!");
  EXPECT_FALSE(BuyShown(upgrades->d2));
  // The bar shows the duration as a share of the maximum, 12 / 12 = 1.
  EXPECT_FLOAT_EQ(upgrades->MultiplierSlider->value, 1);
  // The running game's own copy of the duration has to follow the stored one at once.
  EXPECT_EQ(timers->MultiplierTime, 12);
  // The other lines are untouched.
  EXPECT_EQ(upgrades->dt1->text, "5s");
  EXPECT_EQ(GroupText(upgrades->d1), "200");
  EXPECT_TRUE(BuyShown(upgrades->d3));
  ASSERT_EQ(analytics.sent.size(), 1u);
  EXPECT_EQ(analytics.sent[0].name, "UpMultiplier");
  EXPECT_EQ(analytics.sent[0].store.at(keys::kMoney.name), 0);
}

TEST_F(UpgradeTest, AMaximumOfFiveOrLessIsMaxedOutFromTheFirstLaunch) {
  // The first duration is 5, so a magnet maximum of 5 is already reached and a boost maximum of 4
  // already passed. The boost line then shows its maximum, 4, and not 5.
  BuildPanel(5, 4, 12);
  EXPECT_EQ(upgrades->dt1->text, "5 SECONDS");
  EXPECT_EQ(GroupText(upgrades->d1), "MAXED OUT!");
  EXPECT_EQ(upgrades->dt3->text, "4 SECONDS");
  EXPECT_EQ(upgrades->dt2->text, "5s");
  // More than enough for both upgrades, so only the maximum can be what stops them. Unlike a lack
  // of diamonds, this makes no sound.
  prefs.SetInt(keys::kMoney, 1000);
  upgrades->UpMagnet();
  upgrades->UpBoost();
  EXPECT_EQ(prefs.GetInt(keys::kMoney), 1000);
  EXPECT_EQ(audio.oneShots.size(), 0u);
  EXPECT_TRUE(analytics.sent.empty());
}

TEST_F(UpgradeTest, EveryStepCostsTheSameAndTooFewDiamondsFailAloud) {
  BuildPanel();
  struct Case {
    void (Upgrade::*buy)();
    FloatKey key;
    int cost;
  };
  for (Case c :
       {Case{&Upgrade::UpMagnet, keys::kMagnet, 200}, Case{&Upgrade::UpBoost, keys::kBoost, 300},
        Case{&Upgrade::UpMultiplier, keys::kMultiplier, 250}}) {
    SCOPED_TRACE(c.key.name);
    for (int step = 0; step < 3; ++step) {
      // Exactly one step's price each time, so a price that rose with the steps would stop the
      // second one.
      prefs.SetInt(keys::kMoney, c.cost);
      (upgrades->*c.buy)();
      EXPECT_EQ(prefs.GetInt(keys::kMoney), 0);
    }
    // Three steps of one second from 5, still below all three default maxima, so the next attempt
    // fails for want of diamonds alone.
    EXPECT_EQ(prefs.GetFloat(c.key), 8);
    prefs.SetInt(keys::kMoney, c.cost - 1);
    (upgrades->*c.buy)();
    EXPECT_EQ(prefs.GetFloat(c.key), 8);
    EXPECT_EQ(audio.oneShots.back().clip, "fail");
    EXPECT_TRUE(shop->nomoney->activeSelf());
    // Hidden again so that the next case has to open the panel itself.
    shop->nomoneyClose();
  }
}

TEST_F(UpgradeTest, TheDoubledChanceReportsTwiceAndEndsTheFrameAfterItsTimeIsOver) {
  BuildPanel();
  prefs.SetInt(keys::kMoney, 250);
  upgrades->ActivatePowerUpChances();
  // One press sends two events in this order, and by the first of them the payment and the running
  // flag are already stored.
  EXPECT_EQ(analytics.Names(),
            (std::vector<std::string>{"DoublePowerUpActivated", "ActivatePowerUpChances"}));
  EXPECT_EQ(analytics.sent[0].store.at(keys::kMoney.name), 0);
  EXPECT_EQ(analytics.sent[0].store.at(keys::kDoubleRunning.name), 1);
  // The holder's number is 2 while the chance is doubled and goes back to 6 at the end.
  EXPECT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 2);

  // Skips to the end of the 600 seconds; the end then follows the reward's pattern, with 600.75
  // rounding to 601 and leaving -1 for the next frame to act on.
  timer->Seconds = 600;
  engine.Frame(kQuarter);
  engine.Frame(kQuarter);  // 600.5 rounds to 600: still running
  EXPECT_EQ(timer->time->text, "ACTIVE FOR 0 m 0 s");
  EXPECT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 2);
  engine.Frame(kQuarter);  // 600.75: over, decided in the next frame
  EXPECT_FALSE(timer->DoublePower_btn->interactable);
  engine.Frame(kQuarter);
  EXPECT_EQ(timer->time->text, "ACTIVATE               250");
  EXPECT_TRUE(timer->DoublePower_btn->interactable);
  EXPECT_TRUE(upgrades->DoubleChanceDiamondImg->activeSelf());
  EXPECT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 6);
}

TEST_F(UpgradeTest, ARelaunchWhileTheChanceRunsDoublesTheFreshHolder) {
  prefs.SetInt(keys::kDoubleRunning, 1);
  // 474.6 rounds to 475, and 600 - 475 = 125 seconds, the "2 m 5 s" expected below. All three
  // values are stored before the scene exists, as a relaunch would find them.
  prefs.SetFloat(keys::kDoubleSeconds, 474.6f);
  prefs.SetInt(keys::kDoubleLeft, 125);
  DoubleChanceSingleton::instance = nullptr;  // a new process has no holder yet
  BuildPanel();
  // Nothing was pressed in this scene, so the stored running flag alone must have doubled the new
  // holder's chance.
  EXPECT_EQ(DoubleChanceSingleton::instance->PowerUpProbability, 2);
  EXPECT_FALSE(timer->DoublePower_btn->interactable);
  EXPECT_FALSE(upgrades->DoubleChanceDiamondImg->activeSelf());
  EXPECT_EQ(timer->time->text, "ACTIVE FOR 2 m 5 s");
}

}  // namespace
}  // namespace tw
