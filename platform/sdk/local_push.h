#pragma once
// The push stand-in: hands tokens and messages to whoever subscribed, as the real service would.
// Nothing arrives by itself; a script (or a test) delivers them.
#include <map>
#include <mutex>

#include "platform/push.h"

namespace tw::sdk {

class LocalPush : public PushMessaging {
 public:
  PushSubscription SubscribeTokenReceived(TokenHandler handler) override;
  PushSubscription SubscribeMessageReceived(MessageHandler handler) override;
  void Unsubscribe(PushSubscription subscription) override;

  // The service's side. Safe to call from any thread.
  void DeliverToken(const PushToken& token);
  void DeliverMessage(const PushMessage& message);

  size_t subscriptionCount() const;

 private:
  // Delivery holds the lock while handlers run, so Unsubscribe waits for a call in progress.
  mutable std::mutex mutex_;
  PushSubscription next_ = 1;
  std::map<PushSubscription, TokenHandler> tokenHandlers_;
  std::map<PushSubscription, MessageHandler> messageHandlers_;
};

}  // namespace tw::sdk
