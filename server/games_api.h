#pragma once
// The games service's HTTP interface (server/README.md lists every request): routes, the
// checks every request passes, and the refusal log. It holds no state of its own: everything a
// request needs is in the request or in the store.
#include <httplib.h>

#include <cstddef>
#include <string>

#include "server/score_check.h"
#include "server/storage/games_store.h"

namespace tw::server {

struct ApiLimits {
  // A score report with its recording fits (see OnlineGamesService::kMaxRecordingChars).
  size_t maxBodyBytes = 1280 * 1024;
  // A score's recording, as base64 text: the game's own limit.
  size_t maxRecordingChars = 1024 * 1024;
  // Requests in a minute; 0 turns a limit off.
  int requestsPerPlayerPerMinute = 120;
  int requestsPerAddressPerMinute = 1200;
  int maxTopCount = 100;
  int maxAroundSpan = 25;
};

class GamesApi {
 public:
  // With a `check`, each score waits for the proof of its run; without, it is listed at once.
  GamesApi(GamesStore& store, ApiLimits limits, ScoreCheck* check = nullptr)
      : store_(store), limits_(limits), check_(check) {}

  // Puts the routes, the JSON error replies and the refusal log on `http`.
  void Mount(httplib::Server& http);

 private:
  using Request = httplib::Request;
  using Response = httplib::Response;

  void Health(const Request& req, Response& res);
  void SignIn(const Request& req, Response& res);
  void Me(const Request& req, Response& res);
  void Rename(const Request& req, Response& res);
  void ReportScore(const Request& req, Response& res);
  void ReportAchievement(const Request& req, Response& res);
  void ListAchievements(const Request& req, Response& res);
  void Top(const Request& req, Response& res);
  void Around(const Request& req, Response& res);

  // What a request's token claims (401 without one), and the counters it counts against.
  GamesStore::Claim ClaimOf(const Request& req) const;
  // The claimed player, or an ApiError: 429 past the address's limit, 401 for a token that is
  // not the player's, 429 past the player's limit, in that order.
  static PlayerRecord Admit(const GamesStore::Claim& claim,
                            const GamesStore::PlayerAndCounts& found);
  // The signed-in player of a request, as ClaimOf and Admit find it.
  PlayerRecord Authenticate(const Request& req);
  struct ScoreRequest {
    std::string board;
    std::int32_t score = 0;
    std::string recording;
  };
  ScoreRequest ReadScoreRequest(const Request& req) const;
  void LimitRate(const std::string& key, int perMinute, const char* who);
  std::string Board(const Request& req) const;

  GamesStore& store_;
  ApiLimits limits_;
  ScoreCheck* check_;
};

}  // namespace tw::server
