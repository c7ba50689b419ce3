#pragma once
// The games service over HTTP: the game's own server (server/README.md). It signs the device in
// with its secret, reports scores and achievement progress, and shows the server's leaderboard
// and achievements on the service's own screens. Every reply comes back on the main thread,
// between frames. A report made while signed out, or one that fails, is dropped: the service
// keeps no record of what reached the server. A score reported with its run's recording takes
// it along (base64), so that the server can prove the score by replaying the run.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/games_service.h"
#include "platform/sdk/http_transport.h"
#include "platform/sdk/local_games_service.h"

namespace tw::sdk {

struct OnlineGamesSettings {
  std::filesystem::path dataDir;  // where the device secret lives
  std::vector<RegisteredItem> leaderboards;
  std::vector<RegisteredItem> achievements;
};

class OnlineGamesService : public GamesService, public ProvableScores {
 public:
  static constexpr int kTopRows = 10;
  static constexpr int kAroundSpan = 1;
  // The longest recording the server takes, as base64 characters: room for a run as long as the
  // prover replays (200,000 frames) with the player's finger moving the slider in every frame,
  // which takes about 3 bytes a frame once compressed.
  static constexpr size_t kMaxRecordingChars = 1024 * 1024;

  OnlineGamesService(Engine& engine, OnlineGamesSettings settings,
                     std::unique_ptr<HttpTransport> transport);
  ~OnlineGamesService() override;

  void InitializeInstance(const GamesClientConfig& config) override;
  void SetDebugLogEnabled(bool enabled) override { debugLog_ = enabled; }
  void Activate() override;
  bool IsAuthenticated() const override { return !token_.empty(); }
  void Authenticate(GamesResultCallback onDone) override;
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override;
  void ReportProvenScore(long long score, const std::string& leaderboardId,
                         std::vector<uint8_t> recording, GamesResultCallback onDone) override;
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override;
  void ShowLeaderboardUI() override;
  void ShowAchievementsUI() override;

  // Waits (in real time) until the server has answered every request sent, then runs their
  // callbacks; false when it did not answer within `timeout`. Scripts use it.
  bool WaitForReplies(std::chrono::milliseconds timeout);
  const std::string& playerId() const { return playerId_; }

 private:
  void Send(HttpRequest request, HttpDone done);
  void SendScore(long long score, const std::string& leaderboardId,
                 const std::vector<uint8_t>* recording, GamesResultCallback onDone);
  void FinishSignIn(const HttpReply& reply);
  void OpenLeaderboardScreen(const HttpReply& top, const HttpReply& around);
  void OpenAchievementsScreen(const HttpReply& reply);
  const RegisteredItem* Find(const std::vector<RegisteredItem>& items, const std::string& id) const;
  void Trace(const std::string& text) const;

  Engine& engine_;
  OnlineGamesSettings settings_;
  std::unique_ptr<HttpTransport> transport_;
  std::string deviceSecret_;
  bool initialised_ = false;
  bool activated_ = false;
  bool debugLog_ = false;
  std::string token_;  // kept in memory only: the secret signs the device in again
  std::string playerId_;
  std::vector<GamesResultCallback> waitingForSignIn_;
};

}  // namespace tw::sdk
