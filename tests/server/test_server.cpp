/*
 * Runs the HTTP server on a thread of its own and talks to it over a real socket. Get and Post
 * turn each result into a Reply, and SignIn builds on Post. The server's threads fill log_ through
 * the sink while the test reads it with LogLines, so both take logMutex_.
 */
#include "tests/server/test_server.h"

#include <chrono>
#include <cstdlib>

#include "server/server_log.h"
#include "server/storage/open_store.h"
#include "server/storage/redis_store.h"

namespace tw::server::testing {

std::vector<std::string> StoreKinds() { return {"sqlite", "redis"}; }

std::unique_ptr<GamesStore> MakeEmptyStore(const std::string& kind,
                                           const std::filesystem::path& folder) {
  StoreOptions options;
  options.dataDir = folder.string();
  if (kind == "redis") {
    const char* socket = std::getenv("TW_TEST_REDIS");
    if (!socket || !*socket) return nullptr;
    options.redis = std::string("unix:") + socket;
    auto store = std::make_unique<RedisStore>(options.redis);
    store->EraseEverything();
    return store;
  }
  std::filesystem::remove_all(folder);
  return OpenStore(options);
}

TestServer::TestServer(GamesStore& store, ApiLimits limits, ScoreCheck* check)
    : api_(store, limits, check) {
  SetLogSink([this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  });
  api_.Mount(http_);
  port_ = http_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // A stop before the accept loop runs would be lost.
  while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
}

TestServer::~TestServer() {
  // The join comes before the sink is cleared and the members go, since the server's threads may
  // write to log_ until then.
  http_.Stop();
  thread_.join();
  SetLogSink(nullptr);
}

namespace {

Reply ToReply(const httplib::Result& result) {
  if (!result) return {0, nullptr, {}};
  // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
  return {result->status, nlohmann::json::parse(result->body, nullptr, false), result->headers};
}

httplib::Headers Auth(const std::string& token) {
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}

}  // namespace

Reply TestServer::Get(const std::string& path, const std::string& token) {
  return ToReply(client_->Get(path, Auth(token)));
}

Reply TestServer::Post(const std::string& path, const std::string& body, const std::string& token) {
  return ToReply(client_->Post(path, Auth(token), body, "application/json"));
}

nlohmann::json TestServer::SignIn(const std::string& secret) {
  return Post("/v1/sign-in", nlohmann::json{{"device_secret", secret}}.dump()).body;
}

std::vector<std::string> TestServer::LogLines(size_t atLeast) {
  // The server logs a refusal just after sending its reply.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      // The inner scope drops the lock before the sleep, so the sink can add lines meanwhile. With
      // atLeast 0 the first pass ends the wait; past the deadline the lines so far are returned.
      std::lock_guard lock(logMutex_);
      if (log_.size() >= atLeast) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard lock(logMutex_);
  return log_;
}

std::string Secret(int n) {
  // Adding 1000000 keeps the number at seven digits for n from 0 to 8999999, so the secrets have
  // one length: 7 gives 1000007.
  return "test-device-secret-" + std::to_string(1000000 + n) + "-abcdefghijkl";
}

}  // namespace tw::server::testing
