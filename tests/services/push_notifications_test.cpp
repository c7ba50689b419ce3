// The push listener: one subscription per live listener, removed when it is destroyed, so a
// notification is logged once however often its scene was loaded; and the token stays secret.
#include "services/push_notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/sdk/local_push.h"

namespace tw {
namespace {

class RecordingLog : public LogSink {
 public:
  void Write(bool isError, const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// The push service is declared before the engine, as in the game, so that it outlives the
// listeners, which unsubscribe when the engine destroys them.
class PushTest : public ::testing::Test {
 protected:
  PushTest() {
    log::SetSink(&logLines);
    engine.RegisterScene("Menu", [](Engine& e) {
      e.CreateObject("PushListener").AddComponent<PushNotifications>();
    });
    engine.RegisterScene("Empty", [](Engine& e) { e.CreateObject("Nothing"); });
  }
  ~PushTest() override { log::SetSink(nullptr); }
  void Load(const std::string& scene) {
    engine.LoadSceneNow(scene);
    engine.Frame(0.01f);
  }

  MemoryPrefStore prefs;
  sdk::LocalPush push;
  RecordingLog logLines;
  Services services{.push = &push};
  Engine engine{prefs, services};
};

TEST_F(PushTest, ThreeLoadsOfTheMenuLogAMessageOnce) {
  for (int i = 0; i < 3; ++i) Load("Menu");
  EXPECT_EQ(push.subscriptionCount(), 2u);
  push.DeliverMessage({"game-news", "a new season"});
  EXPECT_EQ(logLines.lines, std::vector<std::string>{"Received a new message from: game-news"});
}

TEST_F(PushTest, AGoneListenerHearsNothing) {
  Load("Menu");
  Load("Empty");
  EXPECT_EQ(push.subscriptionCount(), 0u);
  push.DeliverMessage({"game-news", ""});
  push.DeliverToken({"tok"});
  EXPECT_TRUE(logLines.lines.empty());
}

TEST_F(PushTest, TheRegistrationTokenNeverReachesTheLog) {
  Load("Menu");
  push.DeliverToken({"secret-token-4711"});
  ASSERT_EQ(logLines.lines.size(), 1u);
  EXPECT_EQ(logLines.lines[0].find("secret-token-4711"), std::string::npos);
}

// A notification delivered on the service's own thread: removing the subscription waits until
// the handler in progress has returned, so the subscriber may be destroyed right after.
TEST(LocalPushTest, UnsubscribeWaitsForAHandlerInProgress) {
  sdk::LocalPush push;
  std::atomic<bool> entered{false}, release{false}, handlerDone{false}, unsubscribed{false};
  PushSubscription id = push.SubscribeMessageReceived([&](const PushMessage&) {
    entered = true;
    while (!release) std::this_thread::yield();
    handlerDone = true;
  });
  std::thread service([&] { push.DeliverMessage({"sender", ""}); });
  while (!entered) std::this_thread::yield();
  std::thread game([&] {
    push.Unsubscribe(id);
    unsubscribed = true;
    EXPECT_TRUE(handlerDone);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(unsubscribed);
  release = true;
  service.join();
  game.join();
  EXPECT_TRUE(unsubscribed);
  EXPECT_EQ(push.subscriptionCount(), 0u);
}

}  // namespace
}  // namespace tw
