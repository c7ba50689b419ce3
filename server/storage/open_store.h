#pragma once
// Chooses the store from the server's options: SQLite in the data folder unless a Redis
// address is given.
#include <memory>
#include <string>

#include "server/storage/games_store.h"

namespace tw::server {

struct StoreOptions {
  std::string dataDir = "games-data";
  std::string redis;  // "unix:/path/to/socket" or "host:port"; empty: SQLite
};

std::unique_ptr<GamesStore> OpenStore(const StoreOptions& options);

}  // namespace tw::server
