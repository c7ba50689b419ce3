#pragma once
// The request's side of proving: a reported score comes with its run's recording, which is
// looked at (can this server replay it at all, does it claim the reported score) and put in
// the queue; the score is marked as being checked until a worker has proved it.
#include <span>

#include "server/proving/proof_queue.h"
#include "server/proving/proving_rules.h"
#include "server/score_check.h"

namespace tw::server {

class ProofIntake : public ScoreCheck {
 public:
  ProofIntake(GamesStore& store, ProofQueue& queue, const ProvingRules& rules)
      : store_(store), queue_(queue), rules_(rules) {}

  // A score no higher than the player's best listed one needs no proof: nothing changes.
  // Throws ApiError for a report without a recording, a recording this server cannot replay
  // (another version, unknown content, over a limit, damaged) or one claiming another score.
  ScoreOutcome Submit(const ScoreReport& report, const std::string& recording) override;

 private:
  void Admit(const ScoreReport& report, std::span<const uint8_t> file) const;

  GamesStore& store_;
  ProofQueue& queue_;
  const ProvingRules& rules_;
};

}  // namespace tw::server
