#pragma once
// The bridge to the online games service: the best score goes to the leaderboard, a collected
// achievement reward unlocks the achievement on the service, and two buttons open the
// service's own screens. What the service answers is ignored: the game keeps no record of
// what reached it.
#include "platform/engine.h"

namespace tw {

// Sets the games service's client up and signs the player in. A failure on the way is written
// to the log and nothing is retried.
void SignInToGamesService();

class LeaderboardVavaz : public ComponentBase<LeaderboardVavaz> {
 public:
  // Only while signed in: a best score made signed out never reaches the leaderboard.
  void AddScoreToLeaderboard(int ScoreToLeaderboard);
  // Signed out, these start a sign-in and open nothing: the player taps again.
  void ShowLeaderboard();
  void ShowAchievements();
  // Kept for the iOS build's button; there is nothing to reset here.
  void ResetAchievements_iOS();

  // Each unlocks one achievement on the service, signed in or not.
  void Achievement50();
  void Achievement20Games();
  void Achievement100();
  void Achievement200Gems();
  void Achievement500();
  void Achievement50Games();
  void Achievement5Balls();
  void Achievement1000();
  void Achievement100Games();
  void AchievementAllBalls();
  void AchievementExactly50();

 private:
  static void Unlock(const char* achievementId);
};

}  // namespace tw
