#pragma once
// A games service that records what the game asks of it, and can be told to be signed in or to
// throw at one of the set-up steps.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/engine/reflect.h"
#include "platform/games_service.h"

namespace tw::testing {

class RecordingGames : public GamesService {
 public:
  bool signedIn = false;
  std::string throwAt;  // the call that throws, by its recorded name
  std::vector<std::string> calls;

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  void InitializeInstance(const GamesClientConfig&) override { Record("InitializeInstance"); }
  void SetDebugLogEnabled(bool enabled) override {
    Record(std::string("SetDebugLogEnabled ") + (enabled ? "true" : "false"));
  }
  void Activate() override { Record("Activate"); }
  bool IsAuthenticated() const override { return signedIn; }
  void Authenticate(GamesResultCallback onDone) override {
    Record("Authenticate");
    if (onDone) onDone(signedIn);
  }
  void ReportScore(long long score, const std::string& leaderboardId,
                   GamesResultCallback onDone) override {
    Record("score " + leaderboardId + " " + std::to_string(score));
    if (onDone) onDone(signedIn);
  }
  void ReportProgress(const std::string& achievementId, double percent,
                      GamesResultCallback onDone) override {
    Record("progress " + achievementId + " " + FormatValue(percent));
    if (onDone) onDone(signedIn);
  }
  void ShowLeaderboardUI() override { Record("ShowLeaderboardUI"); }
  void ShowAchievementsUI() override { Record("ShowAchievementsUI"); }

 private:
  void Record(const std::string& call) {
    calls.push_back(call);
    if (!throwAt.empty() && call.rfind(throwAt, 0) == 0)
      throw std::runtime_error(throwAt + " broke");
  }
};

// Signed in from the start; answers every report at once (inside the frame that made it) and
// keeps each score reported with its run's recording, in order.
class KeptProvenScores : public GamesService, public ProvableScores {
 public:
  void InitializeInstance(const GamesClientConfig&) override {}
  void SetDebugLogEnabled(bool) override {}
  void Activate() override {}
  bool IsAuthenticated() const override { return true; }
  void Authenticate(GamesResultCallback done) override { done(true); }
  void ReportScore(long long, const std::string&, GamesResultCallback done) override { done(true); }
  void ReportProvenScore(long long score, const std::string&, std::vector<uint8_t> recording,
                         GamesResultCallback done) override {
    proven.emplace_back(score, std::move(recording));
    done(true);
  }
  void ReportProgress(const std::string&, double, GamesResultCallback done) override { done(true); }
  void ShowLeaderboardUI() override {}
  void ShowAchievementsUI() override {}
  std::vector<std::pair<long long, std::vector<uint8_t>>> proven;
};

class EventNames : public Analytics {
 public:
  std::vector<std::string> names;
  void LogEvent(const std::string& name, const std::string& parameter, int value) override {
    names.push_back(name + " " + parameter + " " + std::to_string(value));
  }
};

class FixedDevice : public Device {
 public:
  explicit FixedDevice(PlatformKind kind) : kind_(kind) {}
  void Vibrate() override {}
  void OpenURL(const std::string&) override {}
  PlatformKind platform() const override { return kind_; }

 private:
  PlatformKind kind_;
};

}  // namespace tw::testing
