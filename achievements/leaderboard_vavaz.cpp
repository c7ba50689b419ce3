/*
 * Sends scores and unlocks to the online games service and opens its screens. Each method fetches
 * the service through Games, which may give null, and then nothing is sent. Scores and screens
 * also need a signed-in player, while unlocks need only the service. The shared empty callback
 * drops the answers.
 */
#include "achievements/leaderboard_vavaz.h"

#include <exception>

#include "achievements/gpgs_ids.h"
#include "platform/games_service.h"

namespace tw {

namespace {

// Progress is reported as a percentage, and this code only ever reports a full unlock.
constexpr double kUnlockedPercent = 100.0;

void IgnoreResult(bool) {}

GamesService* Games() { return services().games; }

// The null test comes first, so an absent service counts as signed out.
bool SignedIn() { return Games() && Games()->IsAuthenticated(); }

}  // namespace

void SignInToGamesService() {
  GamesService* games = Games();
  if (!games) return;
  // The client is initialised before it is activated and asked to authenticate; if one step
  // throws, the later ones are skipped.
  try {
    GamesClientConfig config = games->DefaultConfig();
    games->InitializeInstance(config);
    games->SetDebugLogEnabled(true);
    games->Activate();
    games->Authenticate(IgnoreResult);
  } catch (const std::exception& e) {
    // The exception ends here, so LoginOnce::Awake and the buttons carry on without the service. A
    // refusal passed to the callback instead is not logged.
    log::Error(std::string("Games service sign-in failed: ") + e.what());
  }
}

void LeaderboardVavaz::AddScoreToLeaderboard(int ScoreToLeaderboard) {
  if (!SignedIn()) return;
  Games()->ReportScore(static_cast<long long>(ScoreToLeaderboard),
                       GPGSIds::leaderboard_tarnwick__high_score, IgnoreResult);
}

void LeaderboardVavaz::ShowLeaderboard() {
  // This also covers a missing service: SignInToGamesService then returns at once and the tap does
  // nothing.
  if (SignedIn())
    Games()->ShowLeaderboardUI();
  else
    SignInToGamesService();
}

void LeaderboardVavaz::ShowAchievements() {
  if (SignedIn())
    Games()->ShowAchievementsUI();
  else
    SignInToGamesService();
}

void LeaderboardVavaz::ResetAchievements_iOS() {}

void LeaderboardVavaz::Unlock(const char* achievementId) {
  // There is no sign-in check here, unlike for scores.
  if (Games()) Games()->ReportProgress(achievementId, kUnlockedPercent, IgnoreResult);
}

void LeaderboardVavaz::Achievement50() { Unlock(GPGSIds::achievement_score_50); }
void LeaderboardVavaz::Achievement20Games() { Unlock(GPGSIds::achievement_play_20_games); }
void LeaderboardVavaz::Achievement100() { Unlock(GPGSIds::achievement_score_100); }
void LeaderboardVavaz::Achievement200Gems() { Unlock(GPGSIds::achievement_collect_200_gems); }
void LeaderboardVavaz::Achievement500() { Unlock(GPGSIds::achievement_score_500); }
void LeaderboardVavaz::Achievement50Games() { Unlock(GPGSIds::achievement_play_50_games); }
void LeaderboardVavaz::Achievement5Balls() { Unlock(GPGSIds::achievement_own_5_balls); }
void LeaderboardVavaz::Achievement1000() { Unlock(GPGSIds::achievement_score_1000); }
void LeaderboardVavaz::Achievement100Games() { Unlock(GPGSIds::achievement_play_100_games); }
void LeaderboardVavaz::AchievementAllBalls() { Unlock(GPGSIds::achievement_own_all_balls); }
void LeaderboardVavaz::AchievementExactly50() { Unlock(GPGSIds::achievement_score_exactly_50); }

}  // namespace tw

using tw::LeaderboardVavaz;
TW_REFLECT(LeaderboardVavaz) {
  TW_OP(AddScoreToLeaderboard);
  TW_OP(ShowLeaderboard);
  TW_OP(ShowAchievements);
  TW_OP(ResetAchievements_iOS);
  TW_OP(Achievement50);
  TW_OP(Achievement20Games);
  TW_OP(Achievement100);
  TW_OP(Achievement200Gems);
  TW_OP(Achievement500);
  TW_OP(Achievement50Games);
  TW_OP(Achievement5Balls);
  TW_OP(Achievement1000);
  TW_OP(Achievement100Games);
  TW_OP(AchievementAllBalls);
  TW_OP(AchievementExactly50);
}
