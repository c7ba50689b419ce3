#include "platform/engine/signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

TEST(SignalTest, ListenersRunInTheOrderTheyWereConnected) {
  Signal<int> signal;
  std::vector<std::string> calls;
  signal.Connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
  signal.Connect([&](int v) { calls.push_back("second " + std::to_string(v)); });
  signal.Connect([&](int v) { calls.push_back("third " + std::to_string(v)); });
  signal.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second 7", "third 7"}));
}

// A listener that connects another one (a panel opened at game over that wires itself) must not
// break the walk; the newcomer runs last in the same raise.
TEST(SignalTest, AListenerConnectedWhileRaisingRunsLast) {
  Signal<> signal;
  std::vector<int> calls;
  signal.Connect([&] {
    calls.push_back(1);
    for (int i = 0; i < 16; ++i) signal.Connect([&] { calls.push_back(3); });
  });
  signal.Connect([&] { calls.push_back(2); });
  signal.Raise();
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 2);
  EXPECT_EQ(calls[17], 3);
}

TEST(SignalTest, RaisingWithNoListenerDoesNothing) {
  Signal<int> signal;
  signal.Raise(1);
  EXPECT_EQ(signal.listenerCount(), 0u);
}

}  // namespace
}  // namespace tw
