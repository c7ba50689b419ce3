/*
 * Opens SQLite when no Redis address is given, else Redis, with no falling back: a Redis that
 * cannot be reached throws. One that may lose acknowledged writes is used all the same, after a
 * warning.
 */
#include "server/storage/open_store.h"

#include "server/server_log.h"
#include "server/storage/redis_store.h"
#include "server/storage/sqlite_store.h"

namespace tw::server {

std::unique_ptr<GamesStore> OpenStore(const StoreOptions& options) {
  if (options.redis.empty()) return std::make_unique<SqliteStore>(options.dataDir);
  auto redis = std::make_unique<RedisStore>(options.redis);
  if (!redis->SyncsEveryWrite())
    LogLine("warning: Redis at " + options.redis +
            " does not sync an append-only file at every write (appendonly yes, appendfsync "
            "always): an acknowledged score can be lost when it goes down");
  return redis;
}

}  // namespace tw::server
