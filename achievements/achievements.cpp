/*
 * Moves each achievement through its stored states, from locked to reward waiting to collected,
 * and redraws the list, statistics, badge and bar from the store. Update unlocks before it
 * refreshes, so a row unlocked in this frame gets its button enabled in the same frame. One static
 * table gives both the unlocking and the collecting path their keys, texts and rewards. Unlocking,
 * collecting and PendingRewards each start the same delayed recount, which brings the badge and
 * the bar up to date.
 */
#include "achievements/achievements.h"

#include <cmath>
#include <limits>

#include "achievements/leaderboard_vavaz.h"
#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"

namespace tw {

namespace {

// The badge and the bar lag the store by this long; the list does not, as Update redraws it while
// the results panel is shown.
constexpr double kRecountDelaySeconds = 1;
constexpr char kCollectedLabel[] = "COLLECTED";

// Locked achievements are tested in this order; when several unlock at once the pop-up is
// left on the last of them.
constexpr std::array<AchievementIndex, kAchievementCount> kEvaluationOrder = {
    kAchieveS50,    kAchieveS100,   kAchieveS500,    kAchieveS1000,
    kAchievePlay20, kAchievePlay50, kAchievePlay100, kAchieveGems200,
    kAchieve5Balls, kAchieve8Balls, kAchieveExact50};

}  // namespace

// Built once, on the first call. A row's position must match AchievementIndex and the scene's
// Check, Gems and Collect lists, because one number indexes them all. The counter is null where
// the test reads no counter, and the last row's threshold of 0 is not read at all.
const std::array<AchievementRow, kAchievementCount>& AchievementTable() {
  using T = UnlockTest;
  using A = Achievements;
  using L = LeaderboardVavaz;
  static const std::array<AchievementRow, kAchievementCount> table = {{
      {keys::kAchS50, "SCORE 50", T::ScoreAtLeast, nullptr, 50, "SCORE 50 - COLLECT REWARD", 50,
       &A::S50, &L::Achievement50, events::kScore50},
      {keys::kAchPlay20, "PLAY 20 GAMES", T::CounterAtLeast, &keys::kPlayCount, 20,
       "PLAY 20 GAMES - COLLECT REWARD", 50, &A::P20, &L::Achievement20Games, events::kPlay20},
      {keys::kAchS100, "SCORE 100", T::ScoreAtLeast, nullptr, 100, "SCORE 100 - COLLECT REWARD", 50,
       &A::S100, &L::Achievement100, events::kScore100},
      {keys::kAchGems200, "COLLECT 200 GEMS", T::CounterAtLeast, &keys::kGems, 200,
       "COLLECT 200 GEMS - COLLECT REWARD", 50, &A::G200, &L::Achievement200Gems, events::kGems200},
      {keys::kAchS500, "SCORE 500", T::ScoreAtLeast, nullptr, 500, "SCORE 500 - COLLECT REWARD",
       100, &A::S500, &L::Achievement500, events::kScore500},
      {keys::kAchPlay50, "PLAY 50 GAMES", T::CounterAtLeast, &keys::kPlayCount, 50,
       "PLAY 50 GAMES - COLLECT REWARD", 100, &A::P50, &L::Achievement50Games, events::kPlay50},
      {keys::kAch5Balls, "OWN 5 BALLS", T::CounterAtLeast, &keys::kBallCount, 5,
       "OWN 5 BALLS - COLLECT REWARD", 100, &A::B5, &L::Achievement5Balls, events::kOwnBalls5},
      {keys::kAchS1000, "SCORE 1000", T::ScoreAtLeast, nullptr, 1000, "SCORE 1000 - COLLECT REWARD",
       500, &A::S1000, &L::Achievement1000, events::kScore1000},
      {keys::kAchPlay100, "PLAY 100 GAMES", T::CounterAtLeast, &keys::kPlayCount, 100,
       "PLAY 100 GAMES - COLLECT REWARD", 500, &A::P100, &L::Achievement100Games, events::kPlay100},
      // The shop sells eight balls, so this one needs all of them.
      {keys::kAch8Balls, "OWN ALL BALLS", T::CounterAtLeast, &keys::kBallCount, 8,
       "OWN ALL BALLS - COLLECT REWARD", 500, &A::ALLBALLS, &L::AchievementAllBalls,
       events::kAllBalls},
      {keys::kAchExact50, "SCORE EXACTLY 50", T::Exactly50Flag, nullptr, 0,
       "SCORE EXACT 50 - COLLECT REWARD", 500, &A::EX50, &L::AchievementExactly50,
       events::kExact50Score},
  }};
  return table;
}

int AchievementScore(float score) {
  // Halves go to even only under the default floating-point rounding mode, which nearbyint
  // follows.
  double rounded = std::nearbyint(static_cast<double>(score));  // halves to even
  // Both limits are exact as doubles. As a float, 2147483647 would become 2147483648 and let a
  // value through that does not fit an int.
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  // The range check is negated so that NaN, which fails both comparisons, returns here too;
  // casting it to int would be undefined.
  if (!(rounded >= kLowest && rounded <= kHighest)) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

// Shows the stored count, not a recount of the rows, so it relies on Unlock adding one for each
// achievement.
std::string UnlockedCountText() {
  return std::to_string(prefs().GetInt(keys::kAchieveCount)) + "/" +
         std::to_string(static_cast<int>(kAchievementCount));
}

// ---- evaluation ----

void Achievements::Start() {
  if (popUpForNextScene_.empty()) return;
  ShowPopUp(popUpForNextScene_);
  // The text is static and outlives the scene, so without this each later scene would show the
  // same pop-up again.
  popUpForNextScene_.clear();
}

void Achievements::Update() {
  Achieve();
  // Repeated each frame while the panel is up, so a reward collected now is drawn as collected at
  // the next Update.
  if (GameOverShown()) {
    SetStats();
    Checkit();
  }
}

bool Achievements::GameOverShown() const { return GameOver && GameOver->activeSelf(); }

void Achievements::Achieve() {
  if (!GameOverShown()) return;
  for (AchievementIndex index : kEvaluationOrder) {
    const AchievementRow& row = AchievementTable()[index];
    // Testing only locked rows makes an unlock happen once: Unlock changes the state and the next
    // frame skips the row. Without this the stored count would grow on every frame the panel stays
    // up.
    if (prefs().GetInt(row.key) == kLocked && Passes(row)) Unlock(row);
  }
}

bool Achievements::Passes(const AchievementRow& row) const {
  switch (row.test) {
    case UnlockTest::ScoreAtLeast: {
      // Read afresh for each test: the run controller owns the score.
      auto* controller = engine().FindObjectOfType<mechanics>();
      // With no controller there is no score and the test fails. A score of 99.5 rounds to 100 and
      // passes the threshold of 100, while 99.4 gives 99 and does not.
      return controller && AchievementScore(controller->Scr) >= row.threshold;
    }
    case UnlockTest::CounterAtLeast:
      // At least, not exactly: a player who passes a play count without a game over at that
      // very run still earns it at the next one.
      return prefs().GetInt(*row.counter) >= row.threshold;
    case UnlockTest::Exactly50Flag:
      return Is50;
  }
  return false;
}

// The row must be locked, as Achieve has checked. Called on a collected row, this would set it
// back to waiting and let it pay again.
void Achievements::Unlock(const AchievementRow& row) {
  // A second unlock in the same pass overwrites the text, so one pop-up at most is carried over.
  if (engine().sceneLoadRequested())
    popUpForNextScene_ = row.popUpText;
  else
    ShowPopUp(row.popUpText);
  prefs().SetInt(row.key, kRewardWaiting);
  // Collecting leaves this count alone, so it covers waiting and collected rows alike.
  prefs().SetInt(keys::kAchieveCount, SaturatingAdd(prefs().GetInt(keys::kAchieveCount), 1));
  StartRoutine(PendingRewardsWait());
}

void Achievements::ShowPopUp(const std::string& text) {
  if (PopUp) PopUp->SetActive(true);
  if (AchievementName) AchievementName->text = text;
}

// ---- the list, the statistics and the badge ----

void Achievements::Checkit() {
  if (AchCnt) AchCnt->text = UnlockedCountText();
  const auto& table = AchievementTable();
  // The scene's list may be shorter than the table or have empty entries; such rows are skipped.
  for (size_t i = 0; i < table.size(); ++i)
    if (prefs().GetInt(table[i].key) == kRewardWaiting && i < Collect.size() && Collect[i])
      Collect[i]->interactable = true;
  for (size_t i = 0; i < table.size(); ++i)
    if (prefs().GetInt(table[i].key) == kCollected) ShowCollected(i);
  // A locked row keeps what the scene gave it.
}

// Called for each collected row on every refresh, so it only sets fixed values and can be repeated
// without further effect. Each list is checked separately: a row without a button still gets its
// mark.
void Achievements::ShowCollected(size_t i) {
  if (i < Collect.size() && Collect[i]) {
    // Done, rather than unavailable: the button says so.
    Collect[i]->label = kCollectedLabel;
    Collect[i]->interactable = false;
  }
  if (i < Check.size() && Check[i]) Check[i]->SetActive(true);
  if (i < Gems.size() && Gems[i]) Gems[i]->SetActive(false);
}

// Runs of 70 and 50 leave 240 in the total, which is shown as 120.
void Achievements::SetStats() {
  // Each run adds its score to the total twice (at the crash and at the game over).
  const std::string values[] = {
      std::to_string(prefs().GetInt(keys::kTotalScore) / 2),
      std::to_string(prefs().GetInt(keys::kPlayCount)),
      std::to_string(prefs().GetInt(keys::kGems)),
      UnlockedCountText(),
  };
  // The order of the values is the order of the scene's texts; the loop stops at the shorter of
  // the two.
  for (size_t i = 0; i < std::size(values) && i < stat.size(); ++i)
    if (stat[i]) stat[i]->text = values[i];
}

Routine Achievements::PendingRewardsWait() {
  co_await wait_seconds{kRecountDelaySeconds};
  // Reset after the wait, not before it. Several recounts may overlap, and as nothing suspends
  // from here on, each counts from zero without adding to another's tally.
  PendingRewardsCount = 0;
  for (const AchievementRow& row : AchievementTable())
    if (prefs().GetInt(row.key) == kRewardWaiting) ++PendingRewardsCount;
  if (PendingUI) PendingUI->SetActive(PendingRewardsCount != 0);
  if (PendingRewardsText) PendingRewardsText->text = std::to_string(PendingRewardsCount);
  if (auto* bar = engine().FindObjectOfType<AchieveProgressBar>()) bar->SetProgressAchvmnts();
}

void Achievements::PendingRewards() { StartRoutine(PendingRewardsWait()); }

// A toggle: called while the list is shown, it closes it.
void Achievements::Open() {
  if (Panel) Panel->SetActive(!Panel->activeSelf());
}

void Achievements::Stats() {
  if (Panel2) Panel2->SetActive(!Panel2->activeSelf());
}

// ---- collecting ----

void Achievements::CollectReward(AchievementIndex index) {
  const AchievementRow& row = AchievementTable()[index];
  // Only a waiting reward pays. The button is not the guard: a list shown while the results
  // panel is hidden is not refreshed, so a collected row's button may still be usable.
  if (prefs().GetInt(row.key) != kRewardWaiting) return;
  // This makes the reward pay once, since the next press finds the row collected and returns
  // above.
  prefs().SetInt(row.key, kCollected);
  prefs().SetInt(keys::kMoney, SaturatingAdd(prefs().GetInt(keys::kMoney), row.reward));
  // The diamonds do not depend on the bridge: without one in the scene, only the call to the
  // service is left out.
  if (auto* bridge = engine().FindObjectOfType<LeaderboardVavaz>()) (bridge->*row.report)();
  events::Send(row.event);
  StartRoutine(PendingRewardsWait());
}

// Each handler picks its row by enum name. S1000, for example, reads row 7, marks it collected and
// adds 500 diamonds.
void Achievements::S50() { CollectReward(kAchieveS50); }
void Achievements::P20() { CollectReward(kAchievePlay20); }
void Achievements::S100() { CollectReward(kAchieveS100); }
void Achievements::G200() { CollectReward(kAchieveGems200); }
void Achievements::S500() { CollectReward(kAchieveS500); }
void Achievements::P50() { CollectReward(kAchievePlay50); }
void Achievements::B5() { CollectReward(kAchieve5Balls); }
void Achievements::S1000() { CollectReward(kAchieveS1000); }
void Achievements::P100() { CollectReward(kAchievePlay100); }
void Achievements::ALLBALLS() { CollectReward(kAchieve8Balls); }
void Achievements::EX50() { CollectReward(kAchieveExact50); }

// ---- the progress bar ----

void AchieveProgressBar::Start() { SetProgressAchvmnts(); }

// With 5 unlocked the fill is 5/11, about 0.45. The casts matter: integer division would give 0
// until all eleven are unlocked.
void AchieveProgressBar::SetProgressAchvmnts() {
  if (auto* fill = gameObject->GetComponent<Image>())
    fill->fillAmount = static_cast<float>(prefs().GetInt(keys::kAchieveCount)) /
                       static_cast<float>(kAchievementCount);
}

}  // namespace tw

using tw::Achievements;
using tw::AchieveProgressBar;
TW_REFLECT(Achievements) {
  TW_FIELD(AchievementName);
  TW_FIELD(GameOver);
  TW_FIELD(PopUp);
  TW_FIELD(Panel);
  TW_FIELD(Check);
  TW_FIELD(Gems);
  TW_FIELD(Collect);
  TW_FIELD(Is50);
  TW_FIELD(AchCnt);
  TW_FIELD(PendingRewardsText);
  TW_FIELD(PendingUI);
  TW_FIELD(PendingRewardsCount);
  TW_FIELD(Panel2);
  TW_FIELD(stat);
  TW_OP(Achieve);
  TW_OP(Checkit);
  TW_OP(SetStats);
  TW_OP(PendingRewards);
  TW_OP(Open);
  TW_OP(Stats);
  TW_OP(S50);
  TW_OP(P20);
  TW_OP(S100);
  TW_OP(G200);
  TW_OP(S500);
  TW_OP(P50);
  TW_OP(B5);
  TW_OP(S1000);
  TW_OP(P100);
  TW_OP(ALLBALLS);
  TW_OP(EX50);
}
TW_REFLECT(AchieveProgressBar) { TW_OP(SetProgressAchvmnts); }
