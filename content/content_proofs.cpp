/*
 * Joins the messages of two independent layout checks into one list.
 */
#include "content/content_proofs.h"

#include "content/new_player.h"
#include "content/passability.h"

namespace tw::content {

std::vector<std::string> ProofFailures(const TileSet& tiles) {
  std::vector<std::string> lines;
  for (const PassFailure& failure : CheckPassable(tiles)) lines.push_back(failure.message);
  // Runs even after passability failures, so one layout can be reported by both.
  for (const FairnessFailure& failure : CheckFairForNewPlayer(tiles))
    lines.push_back(failure.message);
  return lines;
}

}  // namespace tw::content
