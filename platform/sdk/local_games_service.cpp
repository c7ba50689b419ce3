/*
 * Plays the games service locally, with scores and progress in a GamesDatabase. The client must be
 * set up in order: InitializeInstance opens the database, Activate needs it, and Authenticate
 * needs the activation; the last two throw when called too early. Sign-in requests gather in one
 * waiting list that CompleteSignIn answers together, from a timer or from a direct call. Reports
 * check their id first and then pass through Record, which refuses them without a signed-in player
 * and turns database errors into a false answer. The two screens read the database afresh at each
 * opening.
 */
#include "platform/sdk/local_games_service.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "platform/printable_text.h"
#include "platform/sdk/games_screen.h"

namespace tw::sdk {

namespace {

constexpr char kClockName[] = "Games service";

// Keeps the service's own timers running across scene loads: a sign-in started in one scene
// completes in the next.
class GamesServiceClock : public ComponentBase<GamesServiceClock> {};

GamesServiceClock& Clock(Engine& engine) {
  GameObject* holder = engine.FindAny(kClockName);
  // An object already marked for destruction can still be found by name, and a timer put on it
  // would go down with it, so a new holder is made.
  if (!holder || holder->pendingDestroy) {
    holder = &engine.CreateObject(kClockName);
    engine.KeepAcrossLoads(*holder);
  }
  auto* clock = holder->GetComponent<GamesServiceClock>();
  return clock ? *clock : holder->AddComponent<GamesServiceClock>();
}

void Answer(const GamesResultCallback& onDone, bool success) {
  if (onDone) onDone(success);
}

}  // namespace

LocalGamesService::LocalGamesService(Engine& engine, LocalGamesSettings settings)
    : engine_(engine), settings_(std::move(settings)) {}

LocalGamesService::~LocalGamesService() = default;

void LocalGamesService::InitializeInstance(const GamesClientConfig&) {
  // Returning here also keeps the open database, and with it the file chosen by the first call.
  if (database_) return;  // one client per launch; later set-ups reuse it
  database_ = std::make_unique<GamesDatabase>(settings_.databaseFile);
  Trace("client initialised with " + settings_.databaseFile.string());
}

void LocalGamesService::Activate() {
  // Because of this check, activated_ implies that database_ is set, and the code below uses
  // database_ without testing it again.
  if (!database_) throw std::logic_error("games service: activated before it was initialised");
  activated_ = true;
}

void LocalGamesService::Authenticate(GamesResultCallback onDone) {
  if (!activated_) throw std::logic_error("games service: sign-in before the client was activated");
  if (signedIn_) {
    Answer(onDone, true);
    return;
  }
  // Taken before the push, since the list's being non-empty is what marks a sign-in as pending. An
  // empty callback is stored too, for the same reason. Of two calls in a row, only the first
  // starts the timer and both get its answer.
  bool alreadyWaiting = signInPending();
  waitingForSignIn_.push_back(std::move(onDone));
  if (!alreadyWaiting && settings_.completeSignInByItself) StartSignInTimer();
}

void LocalGamesService::StartSignInTimer() {
  // failSignIn is read when the timer fires, so it can still be changed while the sign-in waits.
  Clock(engine_).Invoke([this] { CompleteSignIn(!settings_.failSignIn); },
                        settings_.signInDelaySeconds);
}

bool LocalGamesService::CompleteSignIn(bool success) {
  // A timer that fires after the sign-in was completed by hand finds nobody waiting and changes
  // nothing.
  if (!signInPending()) return false;
  // Set before the callbacks run, so that one of them can report a score straight away.
  signedIn_ = success;
  Trace(success ? "signed in as " + settings_.playerName : "sign-in failed");
  std::vector<GamesResultCallback> waiting;
  // The list is emptied before anyone is answered. A callback that calls Authenticate again after
  // a failure then joins a fresh list and starts a new attempt, instead of growing the vector
  // being walked.
  waiting.swap(waitingForSignIn_);
  for (const auto& onDone : waiting) Answer(onDone, success);
  return true;
}

const RegisteredItem* LocalGamesService::Find(const std::vector<RegisteredItem>& items,
                                              const std::string& id) const {
  for (const RegisteredItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// Calls `work` at most once and before returning, which is why the callers' lambdas may capture
// their arguments by reference. The callback is answered exactly once on each path, also before
// the return.
template <class Work>
void LocalGamesService::Record(const char* what, const std::string& id,
                               const GamesResultCallback& onDone, Work work) {
  std::string refused;
  if (!activated_)
    refused = "the client is not activated";
  else if (!signedIn_)
    refused = "no player is signed in";
  if (!refused.empty()) {
    Trace(std::string(what) + " " + id + " refused: " + refused);
    Answer(onDone, false);
    return;
  }
  try {
    work();
  } catch (const GamesDatabaseError& e) {
    Trace(std::string(what) + " " + id + " not recorded: " + e.what());
    Answer(onDone, false);
    return;
  }
  Answer(onDone, true);
}

void LocalGamesService::ReportScore(long long score, const std::string& leaderboardId,
                                    GamesResultCallback onDone) {
  if (!Find(settings_.leaderboards, leaderboardId)) {
    Trace("score for unknown leaderboard " + leaderboardId);
    Answer(onDone, false);
    return;
  }
  Record("score", leaderboardId, onDone,
         [&] { database_->SubmitScore(leaderboardId, settings_.playerName, score); });
}

void LocalGamesService::ReportProgress(const std::string& achievementId, double percent,
                                       GamesResultCallback onDone) {
  // NaN has to be turned away here: fmax(NaN, 0.0) gives 0, so the clamp below would record it as
  // no progress.
  if (!Find(settings_.achievements, achievementId) || std::isnan(percent)) {
    Trace("progress for unknown achievement " + achievementId);
    Answer(onDone, false);
    return;
  }
  // Brings the value into 0 to 100: 130 becomes 100 and -5 becomes 0.
  double clamped = std::fmin(std::fmax(percent, 0.0), 100.0);
  Record("progress", achievementId, onDone,
         [&] { database_->SetProgress(achievementId, clamped); });
}

void LocalGamesService::ShowLeaderboardUI() {
  if (!activated_ || !signedIn_) {
    Trace("leaderboard screen refused: no player is signed in");
    return;
  }
  std::vector<LeaderboardLine> lines;
  for (const RegisteredItem& board : settings_.leaderboards) {
    lines.push_back({board.title});
    // Each board has its own try, so one that cannot be read gets a note under its title and the
    // others are still listed.
    try {
      auto entries = database_->TopScores(board.id, kLeaderboardRows);
      if (entries.empty()) lines.push_back({"   No scores yet"});
      // The rank is the position in the returned list, so two equal scores still get different
      // ranks.
      for (size_t i = 0; i < entries.size(); ++i)
        lines.push_back(
            EntryLine(static_cast<long long>(i) + 1, entries[i].player, entries[i].score));
    } catch (const GamesDatabaseError& e) {
      Trace(e.what());
      lines.push_back({"   Scores cannot be read"});
    }
  }
  OpenLeaderboardList(engine_, lines);
}

void LocalGamesService::ShowAchievementsUI() {
  if (!activated_ || !signedIn_) {
    Trace("achievements screen refused: no player is signed in");
    return;
  }
  std::vector<std::string> rows;
  int unlocked = 0;
  for (const RegisteredItem& achievement : settings_.achievements) {
    // Stays at 0 when the read fails, so the achievement keeps its row and counts as locked.
    double percent = 0;
    try {
      percent = database_->Progress(achievement.id);
    } catch (const GamesDatabaseError& e) {
      Trace(e.what());
    }
    unlocked += percent >= 100 ? 1 : 0;
    rows.push_back(achievement.title + "   " + ProgressText(percent));
  }
  // Goes in last because the count is known only after the loop, but at the front so that it heads
  // the list, as in "2 of 5 unlocked".
  rows.insert(rows.begin(), std::to_string(unlocked) + " of " +
                                std::to_string(settings_.achievements.size()) + " unlocked");
  OpenGamesScreen(engine_, "ACHIEVEMENTS", rows);
}

void LocalGamesService::Trace(const std::string& text) const {
  // The service's debug log, switched on by the client's set-up; not the game's log.
  if (debugLog_) std::clog << "[games service] " << PrintableText(text) << '\n';
}

}  // namespace tw::sdk
