#pragma once
// The eleven achievements: while the results panel is shown the tracker tests each locked one
// against the run that just ended and the lifetime counters, shows a pop-up at each unlock and
// arms its collect button; collecting pays diamonds, unlocks the achievement on the games
// service and reports an analytics event. A badge counts the rewards waiting, a bar shows how
// many of the eleven are unlocked, and a statistics panel shows the lifetime totals.
//
// Every state lives in the store, one key per achievement: 0 locked, 1 reward waiting,
// 2 collected.
#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"

namespace tw {

namespace events {
struct Event;
}
class Achievements;
class LeaderboardVavaz;

// The achievements in the order of the list (and of Check, Gems and Collect).
enum AchievementIndex : size_t {
  kAchieveS50,
  kAchievePlay20,
  kAchieveS100,
  kAchieveGems200,
  kAchieveS500,
  kAchievePlay50,
  kAchieve5Balls,
  kAchieveS1000,
  kAchievePlay100,
  kAchieve8Balls,
  kAchieveExact50,
  kAchievementCount
};

enum class UnlockTest {
  ScoreAtLeast,    // the run's score, rounded, reaches the threshold
  CounterAtLeast,  // a lifetime counter in the store reaches the threshold
  Exactly50Flag,   // a run of this scene ended on exactly 50
};

struct AchievementRow {
  IntKey key;         // the achievement's state in the store
  const char* title;  // its line in the achievements list
  UnlockTest test;
  const IntKey* counter;  // for CounterAtLeast
  int threshold;
  const char* popUpText;
  int reward;                          // diamonds
  void (Achievements::*collect)();     // the handler of the row's collect button
  void (LeaderboardVavaz::*report)();  // unlocks it on the games service
  const events::Event& event;
};

// The eleven rows, in list order.
const std::array<AchievementRow, kAchievementCount>& AchievementTable();

// The score as the achievements test it: rounded to the nearest whole number, halves to the
// even one (49.5 gives 50, 50.5 gives 50). A score beyond the 32-bit range, infinity included,
// gives the lowest 32-bit value and so passes no test.
int AchievementScore(float score);

class Achievements : public ComponentBase<Achievements> {
 public:
  static constexpr int kLocked = 0, kRewardWaiting = 1, kCollected = 2;

  Text* AchievementName = nullptr;  // the pop-up's line
  GameObject* GameOver = nullptr;   // while it is shown, the tracker evaluates and refreshes
  GameObject* PopUp = nullptr;
  GameObject* Panel = nullptr;     // the achievements list
  std::vector<GameObject*> Check;  // per row: the collected mark
  std::vector<GameObject*> Gems;   // per row: the reward's diamond, hidden once collected
  std::vector<Button*> Collect;    // per row: the collect button; starts disabled
  bool Is50 = false;               // set by the results when a run ends on exactly 50
  Text* AchCnt = nullptr;          // the list's "n/11"
  Text* PendingRewardsText = nullptr;
  GameObject* PendingUI = nullptr;  // the waiting-rewards badge
  int PendingRewardsCount = 0;
  GameObject* Panel2 = nullptr;  // the statistics panel
  std::vector<Text*> stat;       // total score (each run adds it twice), runs, diamonds, unlocked

  void Start() override;
  void Update() override;

  void Achieve();
  void Checkit();
  void SetStats();
  // Recounts the waiting rewards a second later and refreshes the badge and the bar.
  Routine PendingRewardsWait();
  void PendingRewards();
  void Open();
  void Stats();

  // The collect handlers, one per row.
  void S50();
  void P20();
  void S100();
  void G200();
  void S500();
  void P50();
  void B5();
  void S1000();
  void P100();
  void ALLBALLS();
  void EX50();

 private:
  bool GameOverShown() const;
  bool Passes(const AchievementRow& row) const;
  void Unlock(const AchievementRow& row);
  void CollectReward(AchievementIndex index);
  void ShowCollected(size_t index);
  void ShowPopUp(const std::string& text);

  // The pop-up of an unlock made in the frame its scene is left (PLAY AGAIN or PLAY that reach
  // a play count): shown by the scene that follows, since the one left is never drawn again.
  inline static std::string popUpForNextScene_;
};

// Sits on the progress bar's fill image.
class AchieveProgressBar : public ComponentBase<AchieveProgressBar> {
 public:
  void Start() override;
  void SetProgressAchvmnts();
};

// "n/11"
std::string UnlockedCountText();

}  // namespace tw
