/*
 * Carries the games service's work to a server over HTTP. InitializeInstance loads the device
 * secret, Activate must follow it, and Authenticate trades the secret for the token and player id
 * that later requests use. Requests leave through Send, which first makes sure that a ReplyPump
 * object exists; the pump has the transport deliver replies once a frame, and those run the
 * handlers given to Send. A report refused locally is answered false before the call returns,
 * while one that is sent is answered when its reply comes.
 */
#include "platform/sdk/online_games_service.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/base64.h"
#include "platform/sdk/device_secret.h"
#include "platform/sdk/games_screen.h"

namespace tw::sdk {

namespace {

using nlohmann::json;

constexpr char kPumpName[] = "Games server replies";

// Hands the server's replies to the game once a frame, on the main thread; kept across scene
// loads, so a reply to a request of one scene arrives in the next.
class ReplyPump : public ComponentBase<ReplyPump> {
 public:
  HttpTransport* transport = nullptr;
  void Update() override {
    if (transport) transport->DeliverReplies();
  }
};

void StartPump(Engine& engine, HttpTransport& transport) {
  GameObject* holder = engine.FindAny(kPumpName);
  // One pump is enough, so a living one is kept; one marked for destruction is replaced, or
  // replies would stop being delivered.
  if (holder && !holder->pendingDestroy) return;
  holder = &engine.CreateObject(kPumpName);
  engine.KeepAcrossLoads(*holder);
  holder->AddComponent<ReplyPump>().transport = &transport;
}

void Answer(const GamesResultCallback& onDone, bool success) {
  if (onDone) onDone(success);
}

// The reply's JSON object, or null when the request failed.
json Body(const HttpReply& reply) {
  if (reply.status != 200) return nullptr;
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
  // is not an object and so ends as null below, just like a failed request.
  json body = json::parse(reply.body, nullptr, false);
  return body.is_object() ? body : json(nullptr);
}

// An entry of the server's lists, marked when it is the signed-in player's own.
LeaderboardLine Row(const json& entry, const std::string& playerId) {
  // The defaults cover missing fields: an entry without a score, for example, is shown with 0.
  LeaderboardLine line =
      EntryLine(entry.value("rank", 0LL), entry.value("name", ""), entry.value("score", 0LL));
  if (entry.value("player_id", "") == playerId) {
    line.you = true;
    line.text += "  (you)";
  }
  return line;
}

}  // namespace

OnlineGamesService::OnlineGamesService(Engine& engine, OnlineGamesSettings settings,
                                       std::unique_ptr<HttpTransport> transport)
    : engine_(engine), settings_(std::move(settings)), transport_(std::move(transport)) {}

OnlineGamesService::~OnlineGamesService() = default;

void OnlineGamesService::InitializeInstance(const GamesClientConfig&) {
  if (initialised_) return;  // one client per launch
  // Has to be ready before any sign-in, as it is what identifies this device to the server.
  deviceSecret_ = LoadOrMakeDeviceSecret(settings_.dataDir);
  initialised_ = true;
}

void OnlineGamesService::Activate() {
  if (!initialised_) throw std::logic_error("games service: activated before it was initialised");
  activated_ = true;
}

void OnlineGamesService::Send(HttpRequest request, HttpDone done) {
  StartPump(engine_, *transport_);
  transport_->Send(std::move(request), std::move(done));
}

void OnlineGamesService::Authenticate(GamesResultCallback onDone) {
  if (!activated_) throw std::logic_error("games service: sign-in before the client was activated");
  if (IsAuthenticated()) {
    Answer(onDone, true);
    return;
  }
  // Only the first waiting caller sends a request; later ones join the list and share its answer.
  // The test comes before the push, which makes the list non-empty.
  bool alreadyWaiting = !waitingForSignIn_.empty();
  waitingForSignIn_.push_back(std::move(onDone));
  if (alreadyWaiting) return;
  Send({"POST", "/v1/sign-in", json{{"device_secret", deviceSecret_}}.dump(), ""},
       [this](const HttpReply& reply) { FinishSignIn(reply); });
}

void OnlineGamesService::FinishSignIn(const HttpReply& reply) {
  json body = Body(reply);
  // Both fields must be present and be strings before anything is stored, so a half-complete reply
  // counts as a failed sign-in and leaves the token and id as they were.
  bool ok = body.is_object() && body.contains("token") && body["token"].is_string() &&
            body.contains("player_id") && body["player_id"].is_string();
  if (ok) {
    token_ = body["token"].get<std::string>();
    playerId_ = body["player_id"].get<std::string>();
    Trace("signed in as " + body.value("name", std::string()));
  } else {
    Trace("sign-in failed (status " + std::to_string(reply.status) + ")");
  }
  std::vector<GamesResultCallback> waiting;
  // Taking the list out first lets a callback call Authenticate again: after a failure its entry
  // lands in an empty list and a new request goes out.
  waiting.swap(waitingForSignIn_);
  for (const auto& onDone : waiting) Answer(onDone, ok);
}

const RegisteredItem* OnlineGamesService::Find(const std::vector<RegisteredItem>& items,
                                               const std::string& id) const {
  for (const RegisteredItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

void OnlineGamesService::ReportScore(long long score, const std::string& leaderboardId,
                                     GamesResultCallback onDone) {
  SendScore(score, leaderboardId, nullptr, std::move(onDone));
}

void OnlineGamesService::ReportProvenScore(long long score, const std::string& leaderboardId,
                                           std::vector<uint8_t> recording,
                                           GamesResultCallback onDone) {
  // The recording is passed by pointer only for the length of this call; SendScore encodes it into
  // the request's body before returning.
  SendScore(score, leaderboardId, &recording, std::move(onDone));
}

void OnlineGamesService::SendScore(long long score, const std::string& leaderboardId,
                                   const std::vector<uint8_t>* recording,
                                   GamesResultCallback onDone) {
  // A score has to fit in 32 signed bits: 2147483647 is sent, 2147483648 is dropped.
  bool inRange = score >= std::numeric_limits<std::int32_t>::min() &&
                 score <= std::numeric_limits<std::int32_t>::max();
  if (!IsAuthenticated() || !Find(settings_.leaderboards, leaderboardId) || !inRange) {
    Trace("score " + std::to_string(score) + " dropped: not signed in or not reportable");
    Answer(onDone, false);
    return;
  }
  json body{{"leaderboard", leaderboardId}, {"score", score}};
  if (recording) {
    std::string text = EncodeBase64(*recording);
    // The limit applies to the encoded text, which is a third longer than the data: 3000 bytes
    // become 4000 characters. A run that is too long drops the whole score instead of sending it
    // without its recording.
    if (text.size() > kMaxRecordingChars) {
      Trace("score " + std::to_string(score) + " dropped: its run's recording is too long");
      Answer(onDone, false);
      return;
    }
    body["recording"] = std::move(text);
  }
  Send({"POST", "/v1/scores", body.dump(), token_},
       [onDone](const HttpReply& reply) { Answer(onDone, reply.status == 200); });
}

void OnlineGamesService::ReportProgress(const std::string& achievementId, double percent,
                                        GamesResultCallback onDone) {
  // NaN is refused because the clamp below would turn it into 0 and send that as real progress.
  if (!IsAuthenticated() || !Find(settings_.achievements, achievementId) || std::isnan(percent)) {
    Trace("progress of " + achievementId + " dropped: not signed in or not reportable");
    Answer(onDone, false);
    return;
  }
  double clamped = std::fmin(std::fmax(percent, 0.0), 100.0);
  Send({"POST", "/v1/achievements",
        json{{"achievement", achievementId}, {"percent", clamped}}.dump(), token_},
       [onDone](const HttpReply& reply) { Answer(onDone, reply.status == 200); });
}

void OnlineGamesService::ShowLeaderboardUI() {
  if (!IsAuthenticated() || settings_.leaderboards.empty()) {
    Trace("leaderboard screen refused: no player is signed in");
    return;
  }
  // Both lists are asked for anew at every opening; the screen opens when both have come.
  struct Pending {
    // Shared by the two reply handlers, which outlive this call; it is freed once both are gone.
    HttpReply top, around;
    int answers = 0;
  };
  auto pending = std::make_shared<Pending>();
  const std::string path = "/v1/leaderboards/" + settings_.leaderboards.front().id;
  // Makes the handler for one of the two replies, with `slot` naming the field it fills. They may
  // come in either order: if `around` is first, the count is 1 and nothing opens; `top` then makes
  // it 2 and opens the screen. A failed reply counts as well, so the screen still opens and can
  // say that the scores are unreadable.
  auto arrive = [this, pending](HttpReply Pending::*slot) {
    return [this, pending, slot](const HttpReply& reply) {
      (*pending).*slot = reply;
      if (++pending->answers == 2) OpenLeaderboardScreen(pending->top, pending->around);
    };
  };
  Send({"GET", path + "?count=" + std::to_string(kTopRows), "", token_}, arrive(&Pending::top));
  Send({"GET", path + "/around/" + playerId_ + "?span=" + std::to_string(kAroundSpan), "", token_},
       arrive(&Pending::around));
}

void OnlineGamesService::OpenLeaderboardScreen(const HttpReply& topReply,
                                               const HttpReply& aroundReply) {
  json top = Body(topReply), around = Body(aroundReply);
  std::vector<LeaderboardLine> lines = {{settings_.leaderboards.front().title}};
  // The objects are not const, so [] on a missing key adds a null and the type test simply fails.
  // The is_object tests must come first, because Body returns null for a failed request.
  if (!top.is_object() || !top["entries"].is_array() || !around.is_object()) {
    lines.push_back({"   Scores cannot be read"});
    OpenLeaderboardList(engine_, lines);
    return;
  }
  // Player ids already listed, so that the neighbours added below do not repeat them.
  std::vector<std::string> shown;
  for (const json& entry : top["entries"]) {
    lines.push_back(Row(entry, playerId_));
    shown.push_back(entry.value("player_id", ""));
  }
  if (top["entries"].empty()) lines.push_back({"   No scores yet"});
  // A score under check and a rank are independent: a player can have both lines, either one, or
  // neither, and only with neither is told there is no score yet.
  const bool checking = around["checking"].is_number();
  if (checking)
    lines.push_back({"Your score " + std::to_string(around["checking"].get<long long>()) +
                     " is being checked"});
  if (!around["rank"].is_number()) {
    if (!checking) lines.push_back({"You have no score yet"});
  } else {
    lines.push_back({"Your rank: " + std::to_string(around["rank"].get<long long>()) + " of " +
                     std::to_string(top.value("players", 0LL))});
    // The ranks around the player's, when they are not in the top list already.
    for (const json& entry : around["entries"]) {
      std::string id = entry.value("player_id", "");
      // With a, b and c in the top list and b, c and d around the player, only d is added.
      if (std::find(shown.begin(), shown.end(), id) != shown.end()) continue;
      lines.push_back(Row(entry, playerId_));
    }
  }
  OpenLeaderboardList(engine_, lines);
}

void OnlineGamesService::ShowAchievementsUI() {
  if (!IsAuthenticated()) {
    Trace("achievements screen refused: no player is signed in");
    return;
  }
  Send({"GET", "/v1/achievements", "", token_},
       [this](const HttpReply& reply) { OpenAchievementsScreen(reply); });
}

void OnlineGamesService::OpenAchievementsScreen(const HttpReply& reply) {
  json body = Body(reply);
  std::vector<std::string> rows;
  // Tells an unreadable reply apart from an empty list, which passes and shows every registered
  // achievement without progress.
  if (!body.is_object() || !body["achievements"].is_array()) {
    OpenGamesScreen(engine_, "ACHIEVEMENTS", {"Achievements cannot be read"});
    return;
  }
  // Collected by id first, because the rows follow the registered achievements and their order,
  // not the server's. Ids that are not registered get no row.
  std::map<std::string, double> progress;
  for (const json& a : body["achievements"])
    if (a.is_object() && a["percent"].is_number())
      progress[a.value("achievement", "")] = a["percent"].get<double>();
  int unlocked = 0;
  for (const RegisteredItem& achievement : settings_.achievements) {
    // An achievement the server did not mention counts as 0 percent.
    double percent = progress.count(achievement.id) ? progress[achievement.id] : 0.0;
    // Only a full 100 counts as unlocked; 99.9 does not.
    unlocked += percent >= 100 ? 1 : 0;
    rows.push_back(achievement.title + "   " + ProgressText(percent));
  }
  rows.insert(rows.begin(), std::to_string(unlocked) + " of " +
                                std::to_string(settings_.achievements.size()) + " unlocked");
  OpenGamesScreen(engine_, "ACHIEVEMENTS", rows);
}

// Alternates between waiting and delivering until a round delivers nothing, and returns true only
// then. The deadline is fixed once, so follow-up requests share the same timeout and do not extend
// it.
bool OnlineGamesService::WaitForReplies(std::chrono::milliseconds timeout) {
  // A callback may send the next request (the leaderboard's two lists): wait for those too.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast above cuts off fractions, so with 0.7 ms left the count is 0 and the wait is over.
    // A timeout of zero therefore returns false at once, even when nothing is outstanding.
    if (left.count() <= 0 || !transport_->WaitUntilAnswered(left)) return false;
    if (transport_->DeliverReplies() == 0) return true;
  }
}

void OnlineGamesService::Trace(const std::string& text) const {
  // The service's debug log, switched on by the client's set-up; not the game's log.
  if (debugLog_) std::clog << "[games service] " << text << '\n';
}

}  // namespace tw::sdk
