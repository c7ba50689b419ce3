// The games service: the game's server when one is set (--games-server, or the setting
// TARNWICK_GAMES_SERVER), otherwise the local stand-in with its database in the data folder.
// In a script every report handed to the service is printed (`leaderboard SCORE`,
// `achievement ID PERCENT`); the stand-in's sign-in waits for `signin ok` or `signin fail`, the
// server's answers for `online wait`. Outside scripts the stand-in's sign-in completes by itself
// after a short delay; TARNWICK_GAMES_SIGNIN=fail makes it fail.
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "achievements/gpgs_ids.h"
#include "app/service_installers.h"
#include "platform/engine/reflect.h"
#include "platform/sdk/local_games_service.h"
#include "platform/sdk/online_games_service.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/fetch_transport.h"
#else
#include "platform/sdk/curl_transport.h"
#endif

namespace tw::app {
namespace {

constexpr char kDatabaseFileName[] = "games_service.db";
constexpr char kFailSignInVariable[] = "TARNWICK_GAMES_SIGNIN";
// The setting that names a games server when --games-server does not.
constexpr char kServerVariable[] = "TARNWICK_GAMES_SERVER";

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

// The games service as a script sees it: each report is printed, then handed on. With the
// local stand-in a sign-in waits for `signin ok|fail`; with a games server it goes to the
// server, and `online wait` waits for the server's answers.
class ScriptGamesService : public GamesService, public ProvableScores {
 public:
  ScriptGamesService(script::ScriptOutput& out, GamesService& service,
                     sdk::LocalGamesService* local, sdk::OnlineGamesService* online)
      : out_(out), service_(service), local_(local), online_(online) {}
  void InitializeInstance(const GamesClientConfig& config) override {
    service_.InitializeInstance(config);
  }
  void SetDebugLogEnabled(bool enabled) override { service_.SetDebugLogEnabled(enabled); }
  void Activate() override { service_.Activate(); }
  bool IsAuthenticated() const override { return service_.IsAuthenticated(); }
  void Authenticate(GamesResultCallback onDone) override {
    service_.Authenticate(std::move(onDone));
  }
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override {
    out_.Line("leaderboard " + FormatValue(score));
    service_.ReportScore(score, leaderboardId, std::move(onDone));
  }
  // With --record, a score takes its run's recording on to a service that proves it.
  void ReportProvenScore(long long score, const std::string& leaderboardId,
                         std::vector<uint8_t> recording, GamesResultCallback onDone) override {
    auto* provable = dynamic_cast<ProvableScores*>(&service_);
    if (!provable) return ReportScore(score, leaderboardId, std::move(onDone));
    out_.Line("leaderboard " + FormatValue(score));
    provable->ReportProvenScore(score, leaderboardId, std::move(recording), std::move(onDone));
  }
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override {
    out_.Line("achievement " + achievementId + " " + FormatValue(percent));
    service_.ReportProgress(achievementId, percent, std::move(onDone));
  }
  void ShowLeaderboardUI() override { service_.ShowLeaderboardUI(); }
  void ShowAchievementsUI() override { service_.ShowAchievementsUI(); }

  // `signin ok|fail`: completes the sign-in that waits.
  std::optional<std::string> SignInCommand(const std::vector<std::string>& args) {
    if (!local_) return "signin: the games server signs in by itself; use online wait";
    const std::string& outcome = args.at(0);
    if (outcome != "ok" && outcome != "fail")
      return "signin is ok or fail, not \"" + outcome + "\"";
    if (!local_->CompleteSignIn(outcome == "ok")) return "signin: no sign-in is waiting";
    return std::nullopt;
  }

  // `online wait`: waits until the games server has answered every request sent.
  std::optional<std::string> OnlineCommand(const std::vector<std::string>& args) {
    if (args.at(0) != "wait") return "online takes wait, not \"" + args.at(0) + "\"";
    if (!online_) return "online wait: no games server is set (--games-server)";
    if (!online_->WaitForReplies(kServerWait))
      return "online wait: the games server did not answer within 10 seconds";
    return std::nullopt;
  }

 private:
  static constexpr std::chrono::seconds kServerWait{10};
  script::ScriptOutput& out_;
  GamesService& service_;
  sdk::LocalGamesService* local_;
  sdk::OnlineGamesService* online_;
};

// A games server's address as the service takes it: http:// or https://, without a slash at
// the end. Throws naming the setting when it is something else.
std::string ServerAddress(std::string url, const char* from) {
  bool web = url.starts_with("http://") || url.starts_with("https://");
  bool plain = url.find_first_of(" \t\r\n\"<>\\") == std::string::npos;
  if (!web || !plain || url.size() > 2000)
    throw std::runtime_error(std::string(from) + ": the games server is an http:// or https:// " +
                             "address, not \"" + url + "\"");
  while (url.ends_with('/')) url.pop_back();
  return url;
}

std::unique_ptr<sdk::HttpTransport> TransportTo(const std::string& address) {
#ifdef __EMSCRIPTEN__
  return std::make_unique<sdk::FetchTransport>(address);
#else
  return std::make_unique<sdk::CurlTransport>(address);
#endif
}

bool Told(const char* variable, std::string_view value) {
  const char* set = std::getenv(variable);
  return set && value == set;
}

}  // namespace

std::vector<script::CommandSpec> GamesCommands() {
  return {StandInCommand<ScriptGamesService>("signin", 1, 1, "signin ok|fail", &Services::games,
                                             &ScriptGamesService::SignInCommand),
          StandInCommand<ScriptGamesService>("online", 1, 1, "online wait", &Services::games,
                                             &ScriptGamesService::OnlineCommand)};
}

void InstallGames(ServiceContext& ctx) {
  using namespace tw;
  // The command line's choice first; an empty one is an error, not "none".
  std::optional<std::string> server = ctx.gamesServer;
  const char* from = "--games-server";
  if (const char* setting = std::getenv(app::kServerVariable); !server && setting && *setting) {
    server = setting;
    from = app::kServerVariable;
  }
  sdk::LocalGamesService* local = nullptr;
  sdk::OnlineGamesService* online = nullptr;
  if (!server) {
    sdk::LocalGamesSettings settings;
    settings.databaseFile = ctx.dataDir / app::kDatabaseFileName;
    settings.leaderboards = app::Leaderboards();
    settings.achievements = app::RegisteredAchievements();
    settings.completeSignInByItself = !ctx.scriptOut;
    settings.failSignIn = app::Told(app::kFailSignInVariable, "fail");
    local = &ctx.Own<sdk::LocalGamesService>(*ctx.engine, settings);
  } else {
    sdk::OnlineGamesSettings settings{ctx.dataDir, app::Leaderboards(),
                                      app::RegisteredAchievements()};
    online = &ctx.Own<sdk::OnlineGamesService>(*ctx.engine, settings,
                                               app::TransportTo(app::ServerAddress(*server, from)));
  }
  GamesService& service = local ? static_cast<GamesService&>(*local) : *online;
  ctx.services.games =
      ctx.scriptOut ? &ctx.Own<app::ScriptGamesService>(*ctx.scriptOut, service, local, online)
                    : &service;
}

}  // namespace tw::app
