#pragma once
// The games service on the desktop. It keeps a real leaderboard and the achievements' progress
// in a database file of its own, signs the local player in after a short delay (or fails, when
// told to), and shows its leaderboard and achievements screens in the window. Scripts complete
// a sign-in themselves instead of waiting for the delay.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/games_service.h"
#include "platform/sdk/games_database.h"

namespace tw::sdk {

// A leaderboard or achievement as it is registered with the service, with its display title.
struct RegisteredItem {
  std::string id;
  std::string title;
};

struct LocalGamesSettings {
  std::filesystem::path databaseFile;
  std::string playerName = "You";
  double signInDelaySeconds = 1.5;
  bool completeSignInByItself = true;  // false: a sign-in waits for CompleteSignIn
  bool failSignIn = false;             // every sign-in that completes by itself fails
  std::vector<RegisteredItem> leaderboards;
  std::vector<RegisteredItem> achievements;
};

class LocalGamesService : public GamesService {
 public:
  static constexpr int kLeaderboardRows = 10;

  LocalGamesService(Engine& engine, LocalGamesSettings settings);
  ~LocalGamesService() override;

  void InitializeInstance(const GamesClientConfig& config) override;
  void SetDebugLogEnabled(bool enabled) override { debugLog_ = enabled; }
  void Activate() override;
  bool IsAuthenticated() const override { return signedIn_; }
  void Authenticate(GamesResultCallback onDone) override;
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override;
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override;
  void ShowLeaderboardUI() override;
  void ShowAchievementsUI() override;

  // Completes the sign-in that is waiting; false when none is.
  bool CompleteSignIn(bool success);
  bool signInPending() const { return !waitingForSignIn_.empty(); }
  bool activated() const { return activated_; }
  // Null until the client is initialised.
  const GamesDatabase* database() const { return database_.get(); }
  LocalGamesSettings& settings() { return settings_; }

 private:
  void StartSignInTimer();
  const RegisteredItem* Find(const std::vector<RegisteredItem>& items, const std::string& id) const;
  // Runs a report's database work; the callback hears whether it was recorded.
  template <class Work>
  void Record(const char* what, const std::string& id, const GamesResultCallback& onDone,
              Work work);
  void Trace(const std::string& text) const;

  Engine& engine_;
  LocalGamesSettings settings_;
  std::unique_ptr<GamesDatabase> database_;
  bool debugLog_ = false;
  bool activated_ = false;
  bool signedIn_ = false;
  std::vector<GamesResultCallback> waitingForSignIn_;
};

}  // namespace tw::sdk
