#pragma once
// A games server on a free loopback port, in this process, over a store the suite chooses
// (SQLite in a temporary folder, or the test Redis that ctest starts), with a client for it
// and the lines it logged.
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/games_api.h"
#include "server/http_server.h"
#include "server/storage/games_store.h"

namespace tw::server::testing {

// A store for one test, empty; "sqlite" or "redis". Redis is skipped (null) where no test Redis
// runs (TW_TEST_REDIS names its socket).
std::unique_ptr<GamesStore> MakeEmptyStore(const std::string& kind,
                                           const std::filesystem::path& folder);
std::vector<std::string> StoreKinds();

struct Reply {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
};

class TestServer {
 public:
  // With a `check`, scores go through it (a proving server); without, they are listed.
  TestServer(GamesStore& store, ApiLimits limits = {}, ScoreCheck* check = nullptr);
  ~TestServer();

  Reply Get(const std::string& path, const std::string& token = "");
  Reply Post(const std::string& path, const std::string& body, const std::string& token = "");
  // Signs a device in; answers the reply's body.
  nlohmann::json SignIn(const std::string& secret);
  // The lines logged so far, after waiting (a little) until there are `atLeast`.
  std::vector<std::string> LogLines(size_t atLeast = 0);
  int port() const { return port_; }

 private:
  GamesApi api_;
  HttpServer http_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// A device secret of the right form, different for each `n`.
std::string Secret(int n);

}  // namespace tw::server::testing
