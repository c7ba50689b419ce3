#pragma once
// The online games service: sign-in, one leaderboard, achievement progress and the service's
// own screens. Every call is made on the main thread and every callback arrives there.
//
// A client is set up in four steps (default configuration, initialise, debug logging,
// activate); after that the user, report and screen calls go to this service. The set-up
// steps and Authenticate may throw std::exception when the service cannot be reached or is
// broken on this device.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

// The client's options. The game sets none.
struct GamesClientConfig {};

// Receives the service's success flag for one request.
using GamesResultCallback = std::function<void(bool success)>;

class GamesService {
 public:
  virtual ~GamesService() = default;

  // ---- set-up ----
  virtual GamesClientConfig DefaultConfig() const { return {}; }
  virtual void InitializeInstance(const GamesClientConfig& config) = 0;
  virtual void SetDebugLogEnabled(bool enabled) = 0;
  virtual void Activate() = 0;

  // ---- the local user ----
  virtual bool IsAuthenticated() const = 0;
  virtual void Authenticate(GamesResultCallback onDone) = 0;

  // ---- reports ----
  virtual void ReportScore(long long score, const std::string& leaderboardId,
                           GamesResultCallback onDone) = 0;
  virtual void ReportProgress(const std::string& achievementId, double percent,
                              GamesResultCallback onDone) = 0;

  // ---- the service's own screens ----
  // With no leaderboard named the service shows its list of leaderboards.
  virtual void ShowLeaderboardUI() = 0;
  virtual void ShowAchievementsUI() = 0;
};

// A games service that takes a score together with its proof: the recording of the run that
// made it (the server replays it before the score is ranked). The platform layer attaches it.
class ProvableScores {
 public:
  virtual ~ProvableScores() = default;
  virtual void ReportProvenScore(long long score, const std::string& leaderboardId,
                                 std::vector<uint8_t> recording, GamesResultCallback onDone) = 0;
};

}  // namespace tw
