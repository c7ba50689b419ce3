// The Redis store's connections: a burst of requests at once, each wanting a connection of its
// own, is answered in full (a unix socket refuses connections past its queue at once).
#include "server/storage/redis_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "achievements/gpgs_ids.h"

namespace tw::server::testing {
namespace {

TEST(RedisStoreTest, ABurstOfRequestsAtOnceIsAnsweredInFull) {
  const char* socket = std::getenv("TW_TEST_REDIS");
  if (!socket || !*socket) GTEST_SKIP() << "no test Redis";
  RedisStore store(std::string("unix:") + socket);
  store.EraseEverything();
  // More at once than Redis's queue of connections to accept holds (511).
  constexpr int kAtOnce = 1500;
  std::atomic<bool> go = false;
  std::atomic<int> failed = 0;
  std::string firstFailure;
  std::atomic_flag firstTaken;
  std::vector<std::thread> requests;
  for (int i = 0; i < kAtOnce; ++i)
    requests.emplace_back([&] {
      while (!go) std::this_thread::yield();
      try {
        store.PlayerCount(GPGSIds::leaderboard_tarnwick__high_score);
      } catch (const StoreError& e) {
        if (!firstTaken.test_and_set()) firstFailure = e.what();
        ++failed;
      }
    });
  go = true;
  for (std::thread& request : requests) request.join();
  EXPECT_EQ(failed, 0) << firstFailure;
}

}  // namespace
}  // namespace tw::server::testing
