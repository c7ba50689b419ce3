/*
 * Chooses the proof queue by the store's own setting: with no Redis address it is the SQLite one
 * in the data folder, which takes no `abandonedAfter`.
 */
#include "server/proving/open_proving.h"

#include "server/proving/redis_proof_queue.h"
#include "server/proving/sqlite_proof_queue.h"

namespace tw::server {

std::unique_ptr<ProofQueue> OpenProofQueue(const StoreOptions& options,
                                           std::chrono::milliseconds abandonedAfter) {
  if (options.redis.empty()) return std::make_unique<SqliteProofQueue>(options.dataDir);
  return std::make_unique<RedisProofQueue>(options.redis, ConsumerName(), abandonedAfter);
}

}  // namespace tw::server
