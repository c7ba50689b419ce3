/*
 * Turns HTTP requests into store calls and JSON replies. Mount binds each path to a handler
 * wrapped by Guarded, so handlers report failure by throwing and otherwise write one 200 reply.
 * Public routes are rate-limited by address before their handler runs; player routes build a claim
 * from the bearer token, let the store look up the player and count the request together, and have
 * Admit judge the result. Scores either go through the score check after admission or are
 * submitted to the store together with the claim.
 */
#include "server/games_api.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "achievements/gpgs_ids.h"
#include "platform/printable_text.h"
#include "server/api_error.h"
#include "server/credentials.h"
#include "server/json_body.h"
#include "server/server_log.h"

namespace tw::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr int kDefaultTopCount = 10;
constexpr int kDefaultAroundSpan = 2;
constexpr int kRateWindowSeconds = 60;

// The game's own list: what is registered with the service for Tarnwick.
const char* const kAchievementIds[] = {
    GPGSIds::achievement_score_50,         GPGSIds::achievement_play_20_games,
    GPGSIds::achievement_score_100,        GPGSIds::achievement_collect_200_gems,
    GPGSIds::achievement_score_500,        GPGSIds::achievement_play_50_games,
    GPGSIds::achievement_own_5_balls,      GPGSIds::achievement_score_1000,
    GPGSIds::achievement_play_100_games,   GPGSIds::achievement_own_all_balls,
    GPGSIds::achievement_score_exactly_50,
};

// Compares contents, not pointers, since one side is a std::string. The same array drives
// ListAchievements, so an id added there is both accepted and listed.
bool IsAchievementId(const std::string& id) {
  for (const char* known : kAchievementIds)
    if (id == known) return true;
  return false;
}

void ReplyJson(Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void ReplyError(Response& res, int status, const std::string& code, const std::string& message) {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array of
  // arrays.
  ReplyJson(res, status, {{"error", code}, {"message", message}});
}

json EntryJson(const RankedEntry& entry) {
  return {{"rank", entry.rank},
          {"player_id", entry.player},
          {"name", entry.name},
          {"score", entry.score}};
}

json EntriesJson(const std::vector<RankedEntry>& entries) {
  // Starts as an explicit array so that no entries give [] in the reply; a default json value
  // would give null.
  json list = json::array();
  for (const RankedEntry& entry : entries) list.push_back(EntryJson(entry));
  return list;
}

// A whole number from the query string within [low, high], or `fallback` when not given.
int QueryNumber(const httplib::Request& req, const char* name, int fallback, int low, int high) {
  if (!req.has_param(name)) return fallback;
  std::string text = req.get_param_value(name);
  // At most six digits keeps std::stoi far from overflow, and allowing only digits rules out signs
  // and spaces. An empty value, as in "count=", is refused rather than replaced by the fallback.
  bool digits = !text.empty() && text.size() <= 6 &&
                text.find_first_not_of("0123456789") == std::string::npos;
  int value = digits ? std::stoi(text) : -1;
  if (!digits || value < low || value > high)
    throw ApiError(400, "bad_request",
                   std::string("the parameter \"") + name + "\" is not a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high));
  return value;
}

bool IsBase64(const std::string& text) {
  // Empty text passes, which lets a score without a recording through ReadScoreRequest.
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '/';
    // '=' counts as padding only in the last two places: "ab==" and "abc=" pass, while "a==="
    // fails at its second character. A letter after padding, as in "ab=c", fails on the next
    // check.
    if (c == '=' && i + 2 >= text.size()) {
      ++padding;
      continue;
    }
    if (!letter || padding > 0) return false;
  }
  return true;
}

// Runs a route; what it throws becomes the matching JSON error reply.
template <class Handler>
httplib::Server::Handler Guarded(Handler handler) {
  // The handler is captured by value because the returned function runs long after the call to
  // Guarded has ended.
  return [handler](const httplib::Request& req, httplib::Response& res) {
    try {
      handler(req, res);
    } catch (const ApiError& e) {
      ReplyError(res, e.status(), e.code(), e.what());
      // The header is set only for a positive wait; an ApiError without one sends just its status
      // and JSON body.
      if (e.retryAfterSeconds() > 0)
        res.set_header("Retry-After", std::to_string(e.retryAfterSeconds()));
    } catch (const StoreError& e) {
      ReplyError(res, 503, "store_unavailable", std::string("the store failed: ") + e.what());
    } catch (const std::exception& e) {
      ReplyError(res, 500, "internal", e.what());
    }
  };
}

// The sentence of a JSON error reply, for the log.
std::string ErrorMessage(const httplib::Response& res) {
  // Parsing with exceptions off yields a discarded value for a body that is not JSON; is_object()
  // is then false and the raw body is logged instead.
  json body = json::parse(res.body, nullptr, false);
  if (body.is_object() && body.contains("message") && body["message"].is_string())
    return body["message"].get<std::string>();
  return res.body;
}

// Covers refusals that come with a status but no code of ours. Both size statuses, 413 and 414,
// share one code, and an unlisted status is reported as a bad request.
const char* StatusCode(int status) {
  switch (status) {
    case 404:
      return "not_found";
    case 405:
      return "method_not_allowed";
    case 413:
      return "too_large";
    case 414:
      return "too_large";
    default:
      return "bad_request";
  }
}

}  // namespace

// The routes capture `this`, so this object must outlive the serving of requests by `http`.
void GamesApi::Mount(httplib::Server& http) {
  auto route = [this](void (GamesApi::*handler)(const Request&, Response&)) {
    return Guarded(
        [this, handler](const Request& req, Response& res) { (this->*handler)(req, res); });
  };
  // A public request counts against its address first. A player's request is counted against
  // the address and the player by Authenticate, in the same step as finding the player: one
  // trip to the store instead of two.
  auto publicRoute = [this](void (GamesApi::*handler)(const Request&, Response&)) {
    // The limit is checked inside Guarded, so its 429 gets the same JSON form and Retry-After
    // header as a refusal thrown by the handler.
    return Guarded([this, handler](const Request& req, Response& res) {
      LimitRate("address:" + req.remote_addr, limits_.requestsPerAddressPerMinute, "address");
      (this->*handler)(req, res);
    });
  };
  // The same wrapper as the unlimited route: nothing here authenticates. A handler mounted this
  // way must itself call Authenticate, or ClaimOf and Admit, before it acts for a player.
  auto playerRoute = route;
  http.set_payload_max_length(limits_.maxBodyBytes);
  http.Get("/v1/health", route(&GamesApi::Health));  // never limited
  http.Post("/v1/sign-in", publicRoute(&GamesApi::SignIn));
  http.Get("/v1/me", playerRoute(&GamesApi::Me));
  http.Post("/v1/me/name", playerRoute(&GamesApi::Rename));
  http.Post("/v1/scores", playerRoute(&GamesApi::ReportScore));
  http.Post("/v1/achievements", playerRoute(&GamesApi::ReportAchievement));
  http.Get("/v1/achievements", playerRoute(&GamesApi::ListAchievements));
  // The group stops at a slash and the pattern must match the whole path, so this route does not
  // take the longer "around" requests below. The groups reach the handlers as req.matches[1] and
  // [2].
  http.Get(R"(/v1/leaderboards/([^/]+))", publicRoute(&GamesApi::Top));
  http.Get(R"(/v1/leaderboards/([^/]+)/around/([^/]+))", publicRoute(&GamesApi::Around));

  // Refusals the HTTP library makes itself (no such route, a body over the limit) get the same
  // JSON form as ours.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
    // A body is already there when one of our routes refused the request; leaving it alone keeps
    // its specific code and message.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message = res.status == 404   ? "there is no such request"
                          : res.status == 413 ? "the request is too large"
                                              : "the request cannot be read";
    ReplyError(res, res.status, StatusCode(res.status), message);
    return httplib::Server::HandlerResponse::Handled;
  }));
  // Each refusal is written once, here, after its reply.
  http.set_logger([](const Request& req, const Response& res) {
    if (res.status < 400) return;
    LogLine("refused " + std::to_string(res.status) + " " + PrintableText(req.method) + " " +
            tw::PrintableText(req.path) + " from " + PrintableText(req.remote_addr) + ": " +
            tw::PrintableText(ErrorMessage(res)));
  });
}

namespace {

// The counters are kept in fixed windows of the wall clock (the stores count by `now / window`):
// a refused client may ask again when the current window ends.
ApiError RateLimited(const char* who) {
  using namespace std::chrono;
  long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  // With now = 125 the window began at 120, so 60 - 5 = 55 seconds remain. The result runs from 1
  // to 60 and is never 0, which Guarded would take as no Retry-After.
  int secondsLeft = kRateWindowSeconds - static_cast<int>(now % kRateWindowSeconds);
  ApiError refusal(429, "rate_limited",
                   std::string("too many requests from this ") + who + "; try again in " +
                       std::to_string(secondsLeft) + " s");
  refusal.RetryAfter(secondsLeft);
  return refusal;
}

}  // namespace

void GamesApi::LimitRate(const std::string& key, int perMinute, const char* who) {
  // A limit of zero or less is off, and the store is then not asked to count.
  if (perMinute <= 0) return;
  // A count equal to the limit still passes; the first one above it is refused.
  if (store_.CountRequest(key, kRateWindowSeconds) > perMinute) throw RateLimited(who);
}

// Works from the request alone, without the store, so a missing or malformed token is refused
// before any lookup or count. The prefix match is exact, including the case of "Bearer" and its
// one space.
GamesStore::Claim GamesApi::ClaimOf(const Request& req) const {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (!header.starts_with(kBearer))
    throw ApiError(401, "unauthorized", "the request carries no session token");
  auto token = ParseSessionToken(std::string_view(header).substr(kBearer.size()));
  if (!token) throw ApiError(401, "unauthorized", "the session token is malformed");
  // Only the hash of the secret goes into the claim, so the store is not handed the token itself.
  // The player id is still just what the client says until Admit has compared the hashes.
  GamesStore::Claim claim{token->playerId, Sha256Hex(token->secret), {}};
  // Requests naming a player count against that player, a wrong token's too: guessing at one
  // player's token is limited like using it.
  if (int limit = limits_.requestsPerAddressPerMinute; limit > 0)
    claim.counters.push_back({"address:" + req.remote_addr, limit, "address"});
  if (int limit = limits_.requestsPerPlayerPerMinute; limit > 0)
    claim.counters.push_back({"player:" + token->playerId, limit, "player"});
  return claim;
}

PlayerRecord GamesApi::Admit(const GamesStore::Claim& claim,
                             const GamesStore::PlayerAndCounts& found) {
  // Counts are matched to counters by position, so the store must return them in the order of
  // claim.counters. A limit that is turned off has no counter and so cannot be exceeded; too few
  // counts make at() throw.
  auto pastLimit = [&](std::string_view who) {
    for (size_t i = 0; i < claim.counters.size(); ++i)
      if (claim.counters[i].who == who && found.counts.at(i) > claim.counters[i].limit) return true;
    return false;
  };
  if (pastLimit("address")) throw RateLimited("address");
  // An unknown player and a wrong token get the same answer. The optional is tested first because
  // the hash is read through it.
  if (!found.player || !SameHash(found.player->tokenHash, claim.tokenHash))
    throw ApiError(401, "unauthorized", "the session token is not valid; sign in again");
  // Checked after the token, so a caller with a wrong token hears 401 even when the player's own
  // limit is passed.
  if (pastLimit("player")) throw RateLimited("player");
  return *found.player;
}

PlayerRecord GamesApi::Authenticate(const Request& req) {
  GamesStore::Claim claim = ClaimOf(req);
  return Admit(claim, store_.FindPlayerCounting(claim, kRateWindowSeconds));
}

std::string GamesApi::Board(const Request& req) const {
  std::string board = req.matches[1];
  // One leaderboard is accepted; another name gives 404 before the store is asked.
  if (board != GPGSIds::leaderboard_tarnwick__high_score)
    throw ApiError(404, "unknown_leaderboard", "there is no leaderboard \"" + board + "\"");
  return board;
}

void GamesApi::Health(const Request&, Response& res) {
  // Comes before the reply, so a StoreError thrown here turns the health answer into a 503 through
  // Guarded.
  store_.Ping();
  ReplyJson(res, 200, {{"status", "ok"}, {"store", store_.Kind()}});
}

void GamesApi::SignIn(const Request& req, Response& res) {
  json body = ParseBody(req.body, {"device_secret"});
  std::string secret = RequiredString(body, "device_secret");
  if (!IsDeviceSecret(secret))
    throw ApiError(400, "bad_request",
                   "the device secret is not 32 to 128 letters, digits, '-' or '_'");
  std::string secretHash = Sha256Hex(secret);
  // The device secret's hash is the key to the player: a known hash signs in that player, and an
  // unknown one creates a player under it.
  auto id = store_.PlayerForSecret(secretHash);
  bool created = false;
  // A fresh token is made on each sign-in, for a known player too. value_or evaluates its argument
  // first, so a new id is drawn even when it goes unused.
  SessionToken token = NewSessionToken(id.value_or(NewPlayerId()));
  if (!id) {
    PlayerRecord player{token.playerId, GeneratedName(), Sha256Hex(token.secret)};
    created = store_.AddPlayer(player, secretHash);
    // Two first sign-ins with one secret can both find no player. The one whose AddPlayer returns
    // false drops its new id, looks the secret up again and makes a token for the id that won.
    if (!created) {  // the same secret signed in a moment ago: that player it is
      id = store_.PlayerForSecret(secretHash);
      if (!id) throw StoreError("a player's secret was taken and is gone");
      token = NewSessionToken(*id);
    }
  }
  // A created player's record already carries the token's hash; in the other cases it has to be
  // stored now, or Admit would refuse the token about to be sent.
  if (!created) store_.SetToken(token.playerId, Sha256Hex(token.secret));
  // Read back so that the reply has the stored name, which for a returning player is not known
  // here yet.
  auto player = store_.FindPlayer(token.playerId);
  if (!player) throw StoreError("a player who just signed in is gone");
  ReplyJson(res, 200,
            {{"player_id", player->id},
             {"token", token.Text()},
             {"name", player->name},
             {"created", created}});
}

void GamesApi::Me(const Request& req, Response& res) {
  PlayerRecord player = Authenticate(req);
  ReplyJson(res, 200, {{"player_id", player.id}, {"name", player.name}});
}

void GamesApi::Rename(const Request& req, Response& res) {
  // Authentication precedes reading the body, so a bad token is answered with 401 whatever the
  // body holds.
  PlayerRecord player = Authenticate(req);
  json body = ParseBody(req.body, {"name"});
  std::string name = RequiredString(body, "name");
  if (std::string problem = NameProblem(name); !problem.empty())
    throw ApiError(400, "bad_name", problem);
  store_.SetName(player.id, name);
  ReplyJson(res, 200, {{"player_id", player.id}, {"name", name}});
}

GamesApi::ScoreRequest GamesApi::ReadScoreRequest(const Request& req) const {
  json body = ParseBody(req.body, {"leaderboard", "score", "recording"});
  std::string board = RequiredString(body, "leaderboard");
  if (board != GPGSIds::leaderboard_tarnwick__high_score)
    throw ApiError(404, "unknown_leaderboard", "there is no leaderboard \"" + board + "\"");
  std::int32_t score = RequiredInt32(body, "score");
  // A missing recording is treated as an empty one, which passes both checks below. The size check
  // comes before the base64 scan, so an overlong text is not scanned.
  std::string recording = OptionalString(body, "recording").value_or("");
  if (recording.size() > limits_.maxRecordingChars)
    throw ApiError(413, "too_large",
                   "the recording is longer than " + std::to_string(limits_.maxRecordingChars) +
                       " characters");
  if (!IsBase64(recording)) throw ApiError(400, "bad_request", "the recording is not base64");
  return {board, score, std::move(recording)};
}

// The body is read before the store is asked, so that a server listing scores as reported
// finds the player, counts the request and stores the score in one step. A request whose body
// is refused is still answered as if the player were found first: a wrong token or a passed
// limit is what it hears, and it counts as every request does.
void GamesApi::ReportScore(const Request& req, Response& res) {
  GamesStore::Claim claim = ClaimOf(req);
  ScoreRequest request;
  try {
    request = ReadScoreRequest(req);
  } catch (...) {
    // Runs for its exceptions: if Admit throws, that refusal replaces the body's error; if it
    // returns, the rethrow below sends the original one. A wrong token with a malformed body
    // therefore gets 401, not 400.
    Admit(claim, store_.FindPlayerCounting(claim, kRateWindowSeconds));
    throw;
  }
  // Uses the claimed id before it is proven, so neither branch may act on the report for a claim
  // that fails.
  ScoreReport report{request.board, claim.playerId, request.score, ScoreState::Listed};
  ScoreOutcome outcome;
  if (check_) {
    // Must stay ahead of Submit, which is given the report but not the claim.
    Admit(claim, store_.FindPlayerCounting(claim, kRateWindowSeconds));
    outcome = check_->Submit(report, request.recording);
  } else {
    // The store gets claim and score in one call and has to hold back the score of a claim that
    // fails. Admit runs afterwards and only picks the refusal; it cannot undo a stored score.
    GamesStore::ClaimedScore claimed = store_.SubmitClaimedScore(claim, report, kRateWindowSeconds);
    Admit(claim, claimed.found);
    // Reached only once Admit has accepted the claim, so a missing outcome is a store failure
    // (503), not the client's error.
    if (!claimed.outcome) throw StoreError("the store did not take an admitted score");
    outcome = *claimed.outcome;
  }
  ReplyJson(res, 200,
            {{"leaderboard", report.board},
             {"best", outcome.best},
             {"improved", outcome.improved},
             {"state", ScoreStateName(outcome.state)}});
}

void GamesApi::ReportAchievement(const Request& req, Response& res) {
  PlayerRecord player = Authenticate(req);
  json body = ParseBody(req.body, {"achievement", "percent"});
  std::string id = RequiredString(body, "achievement");
  if (!IsAchievementId(id))
    throw ApiError(404, "unknown_achievement", "there is no achievement \"" + id + "\"");
  double percent = RequiredNumber(body, "percent");
  if (percent < 0 || percent > 100)
    throw ApiError(400, "bad_request", "the field \"percent\" is not from 0 to 100");
  // The reply carries the value the store returns, which need not be the percentage just sent.
  double stored = store_.ReportProgress(player.id, id, percent);
  ReplyJson(res, 200, {{"achievement", id}, {"percent", stored}});
}

void GamesApi::ListAchievements(const Request& req, Response& res) {
  PlayerRecord player = Authenticate(req);
  auto progress = store_.Achievements(player.id);
  json list = json::array();
  // Walks the known ids rather than the stored progress, so the reply has every achievement in a
  // fixed order, with 0 for those without progress.
  for (const char* id : kAchievementIds) {
    auto it = progress.find(id);
    list.push_back({{"achievement", id}, {"percent", it == progress.end() ? 0.0 : it->second}});
  }
  ReplyJson(res, 200, {{"player_id", player.id}, {"achievements", list}});
}

void GamesApi::Top(const Request& req, Response& res) {
  std::string board = Board(req);
  // With the default limits, no count gives 10 entries, and 0 or 101 is refused with 400 rather
  // than clamped.
  int count = QueryNumber(req, "count", kDefaultTopCount, 1, limits_.maxTopCount);
  ReplyJson(res, 200,
            {{"leaderboard", board},
             {"players", store_.PlayerCount(board)},
             {"entries", EntriesJson(store_.Top(board, count))}});
}

void GamesApi::Around(const Request& req, Response& res) {
  std::string board = Board(req);
  std::string playerId = req.matches[2];
  if (!IsPlayerId(playerId))
    throw ApiError(400, "bad_request", "\"" + playerId + "\" is not a player id");
  // Zero is a valid span here, unlike the count in Top, whose lowest value is 1.
  int span = QueryNumber(req, "span", kDefaultAroundSpan, 0, limits_.maxAroundSpan);
  auto entries = store_.Around(board, playerId, span);
  json reply = {{"leaderboard", board}, {"player_id", playerId}, {"entries", EntriesJson(entries)}};
  // Set to null first so that the field is present even when the player is not among the entries;
  // the loop then fills in the rank if it finds the player's own row.
  reply["rank"] = nullptr;
  for (const RankedEntry& entry : entries)
    if (entry.player == playerId) reply["rank"] = entry.rank;
  reply["checking"] = nullptr;
  // The score being checked is reported apart from the entries, so a player without a rank can
  // still see it; null means there is none.
  if (auto checking = store_.CheckingScore(board, playerId)) reply["checking"] = *checking;
  ReplyJson(res, 200, reply);
}

}  // namespace tw::server
