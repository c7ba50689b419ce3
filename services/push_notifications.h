#pragma once
// Writes what the push service delivers to the log: that a registration token arrived (never
// the token itself), and who sent each message. Touches no game state, so its handlers may run
// on the push service's own thread.
#include "platform/engine.h"
#include "platform/push.h"

namespace tw {

class PushNotifications : public ComponentBase<PushNotifications> {
 public:
  PushNotifications() = default;
  // A copy subscribes on its own start; it never shares (and so never removes) the original's.
  PushNotifications(const PushNotifications& other) : ComponentBase(other) {}

  void Start() override;
  // Unsubscribes: a later load of the scene makes a new listener, and a notification must not
  // reach this one once it is gone.
  void OnDestroy() override;

  void OnTokenReceived(const PushToken& token);
  void OnMessageReceived(const PushMessage& message);

 private:
  PushMessaging* service_ = nullptr;  // the service subscribed to, when there is one
  PushSubscription token_ = 0;
  PushSubscription message_ = 0;
};

}  // namespace tw
