#pragma once
// What a proving server knows and allows: the contents it can replay runs of, the limits a
// replay runs under, and how many jobs may wait.
#include <string>
#include <vector>

#include "replay/prover.h"

namespace tw::server {

struct ProvingRules {
  replay::ContentLibrary contents;
  replay::ProofLimits limits;
  int maxDeliveries = 3;          // a job handed out this often without being settled is refused
  long long maxWaiting = 10'000;  // jobs in the queue; past it a report is refused for now
};

// The shipped content and the tile layouts of `contentFiles` (the contents of older releases
// whose recordings still replay). Throws naming the file that cannot be read.
ProvingRules LoadProvingRules(const std::vector<std::string>& contentFiles);

}  // namespace tw::server
