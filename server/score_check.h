#pragma once
// Where a reported score goes before the leaderboard: a server that proves runs holds each
// score until its run's recording has been replayed (server/proving/). Without one, every
// score is listed as reported.
#include <string>

#include "server/storage/games_store.h"

namespace tw::server {

class ScoreCheck {
 public:
  virtual ~ScoreCheck() = default;
  // Takes a report and its recording (base64, already checked to be base64); answers where the
  // score stands. Throws ApiError when the report is refused at once.
  virtual ScoreOutcome Submit(const ScoreReport& report, const std::string& recording) = 0;
};

}  // namespace tw::server
