#pragma once
// The push-messaging service: a registration token for this device, and messages as they
// arrive. Notifications may come on any thread.
#include <cstdint>
#include <functional>
#include <string>

namespace tw {

struct PushToken {
  std::string token;  // a credential of this device: never log or store it
};

struct PushMessage {
  std::string sender;  // who sent it
  std::string body;
};

using PushSubscription = std::uint64_t;  // 0 is no subscription

class PushMessaging {
 public:
  using TokenHandler = std::function<void(const PushToken&)>;
  using MessageHandler = std::function<void(const PushMessage&)>;

  virtual ~PushMessaging() = default;
  virtual PushSubscription SubscribeTokenReceived(TokenHandler handler) = 0;
  virtual PushSubscription SubscribeMessageReceived(MessageHandler handler) = 0;
  // Once this returns, the handler is never called again, not even from another thread; so a
  // subscriber may be destroyed right after. Handlers must not subscribe or unsubscribe.
  virtual void Unsubscribe(PushSubscription subscription) = 0;
};

}  // namespace tw
