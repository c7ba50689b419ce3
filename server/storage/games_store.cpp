/*
 * Holds rules that do not depend on the kind of store: whether a claim is admitted, and how a
 * leaderboard slice is ranked.
 */
#include "server/storage/games_store.h"

#include "server/credentials.h"

namespace tw::server {

const char* ScoreStateName(ScoreState state) {
  return state == ScoreState::Listed ? "listed" : "checking";
}

bool GamesStore::PlayerAndCounts::Admits(const Claim& claim) const {
  if (!player || !SameHash(player->tokenHash, claim.tokenHash)) return false;
  for (size_t i = 0; i < claim.counters.size(); ++i)
    if (i >= counts.size() || counts[i] > claim.counters[i].limit) return false;
  return true;
}

// With firstIndex 5, aboveFirst 3 and scores 70, 70, 60, the ranks are 4, 4 and 5 + 2 + 1 = 8.
void AssignRanks(std::vector<RankedEntry>& entries, long long firstIndex, long long aboveFirst) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == 0)
      entries[i].rank = aboveFirst + 1;
    else if (entries[i].score == entries[i - 1].score)
      entries[i].rank = entries[i - 1].rank;
    else  // every entry before this one in leaderboard order has a higher score
      entries[i].rank = firstIndex + static_cast<long long>(i) + 1;
  }
}

}  // namespace tw::server
