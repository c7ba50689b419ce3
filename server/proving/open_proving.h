#pragma once
// The proof queue that goes with the server's store: a table beside SQLite, a stream on Redis.
#include <chrono>
#include <memory>

#include "server/proving/proof_queue.h"
#include "server/storage/open_store.h"

namespace tw::server {

// `abandonedAfter`: how long a Redis worker may hold a job before another may take it over.
std::unique_ptr<ProofQueue> OpenProofQueue(const StoreOptions& options,
                                           std::chrono::milliseconds abandonedAfter);

}  // namespace tw::server
