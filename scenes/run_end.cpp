#include "scenes/run_end.h"

#include "achievements/achievements.h"
#include "achievements/leaderboard_vavaz.h"
#include "common/pref_keys.h"
#include "economy/upgrade.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "services/iar.h"

namespace tw::scenes {

// Each listener finds the one object of its type in the scene when the moment comes, not when
// the scene is built: the holders made later in the build, or kept from an earlier scene, count.

void ConnectScoreKeeping(Engine& e, mechanics& controller) {
  controller.finalScore.Connect([&e](int score) {
    if (score != 50) return;
    if (auto* tracker = e.FindObjectOfType<Achievements>()) tracker->Is50 = true;
  });
  controller.newBest.Connect([&e](int score) {
    if (auto* bridge = e.FindObjectOfType<LeaderboardVavaz>()) bridge->AddScoreToLeaderboard(score);
  });
}

void ConnectRunEnd(Engine& e, collide& contacts) {
  contacts.runEnded.Connect([&e] {
    if (!IsReviewPlayCount(e.prefs().GetInt(keys::kPlayCount))) return;
    if (auto* review = e.FindObjectOfType<IAR>()) review->ShowTheReviewAuto();
  });
  // The waiting-rewards badge and the progress bar, a second later.
  contacts.runEnded.Connect([&e] {
    if (auto* tracker = e.FindObjectOfType<Achievements>())
      tracker->StartRoutine(tracker->PendingRewardsWait());
  });
  // Last, the upgrade panel's refresh, which also reloads the power-up durations.
  contacts.runEnded.Connect([&e] {
    if (auto* upgrades = e.FindObjectOfType<Upgrade>()) upgrades->SetStats();
  });
}

}  // namespace tw::scenes
