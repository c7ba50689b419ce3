// The games service: the local stand-in, with its database in the data folder. In a script a
// sign-in waits for `signin ok` or `signin fail`, and every report handed to the service is
// printed (`leaderboard SCORE`, `achievement ID PERCENT`). Elsewhere a sign-in completes by
// itself after a short delay; TARNWICK_GAMES_SIGNIN=fail makes it fail.
#include <cstdlib>
#include <string_view>

#include "achievements/gpgs_ids.h"
#include "app/service_installers.h"
#include "platform/engine/reflect.h"
#include "platform/sdk/local_games_service.h"

namespace tw::app {
namespace {

constexpr char kDatabaseFileName[] = "games_service.db";
constexpr char kFailSignInVariable[] = "TARNWICK_GAMES_SIGNIN";

// What is registered with the service for this game, with the titles its screens show.
std::vector<sdk::RegisteredItem> Leaderboards() {
  return {{GPGSIds::leaderboard_tarnwick__high_score, "TARNWICK HIGH SCORE"}};
}

std::vector<sdk::RegisteredItem> RegisteredAchievements() {
  return {
      {GPGSIds::achievement_score_50, "Score 50"},
      {GPGSIds::achievement_play_20_games, "Play 20 games"},
      {GPGSIds::achievement_score_100, "Score 100"},
      {GPGSIds::achievement_collect_200_gems, "Collect 200 gems"},
      {GPGSIds::achievement_score_500, "Score 500"},
      {GPGSIds::achievement_play_50_games, "Play 50 games"},
      {GPGSIds::achievement_own_5_balls, "Own 5 balls"},
      {GPGSIds::achievement_score_1000, "Score 1000"},
      {GPGSIds::achievement_play_100_games, "Play 100 games"},
      {GPGSIds::achievement_own_all_balls, "Own all balls"},
      {GPGSIds::achievement_score_exactly_50, "Score exactly 50"},
  };
}

// The stand-in as a script sees it: each report is printed, then handed on.
class ScriptGamesService : public GamesService {
 public:
  ScriptGamesService(script::ScriptOutput& out, sdk::LocalGamesService& local)
      : out_(out), local_(local) {}
  void InitializeInstance(const GamesClientConfig& config) override {
    local_.InitializeInstance(config);
  }
  void SetDebugLogEnabled(bool enabled) override { local_.SetDebugLogEnabled(enabled); }
  void Activate() override { local_.Activate(); }
  bool IsAuthenticated() const override { return local_.IsAuthenticated(); }
  void Authenticate(GamesResultCallback onDone) override { local_.Authenticate(std::move(onDone)); }
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override {
    out_.Line("leaderboard " + FormatValue(score));
    local_.ReportScore(score, leaderboardId, std::move(onDone));
  }
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override {
    out_.Line("achievement " + achievementId + " " + FormatValue(percent));
    local_.ReportProgress(achievementId, percent, std::move(onDone));
  }
  void ShowLeaderboardUI() override { local_.ShowLeaderboardUI(); }
  void ShowAchievementsUI() override { local_.ShowAchievementsUI(); }

  // `signin ok|fail`: completes the sign-in that waits.
  std::optional<std::string> SignInCommand(const std::vector<std::string>& args) {
    const std::string& outcome = args.at(0);
    if (outcome != "ok" && outcome != "fail")
      return "signin is ok or fail, not \"" + outcome + "\"";
    if (!local_.CompleteSignIn(outcome == "ok")) return "signin: no sign-in is waiting";
    return std::nullopt;
  }

 private:
  script::ScriptOutput& out_;
  sdk::LocalGamesService& local_;
};

bool Told(const char* variable, std::string_view value) {
  const char* set = std::getenv(variable);
  return set && value == set;
}

const bool kCommandsAdded = script::AddCommands({StandInCommand<ScriptGamesService>(
    "signin", 1, 1, "signin ok|fail", &Services::games, &ScriptGamesService::SignInCommand)});

}  // namespace
}  // namespace tw::app

TW_SERVICE_INSTALLER(games) {
  using namespace tw;
  sdk::LocalGamesSettings settings;
  settings.databaseFile = ctx.dataDir / app::kDatabaseFileName;
  settings.leaderboards = app::Leaderboards();
  settings.achievements = app::RegisteredAchievements();
  settings.completeSignInByItself = !ctx.scriptOut;
  settings.failSignIn = app::Told(app::kFailSignInVariable, "fail");
  auto& local = ctx.Own<sdk::LocalGamesService>(*ctx.engine, settings);
  if (!ctx.scriptOut) {
    ctx.services.games = &local;
    return;
  }
  ctx.services.games = &ctx.Own<app::ScriptGamesService>(*ctx.scriptOut, local);
}
