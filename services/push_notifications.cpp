/*
 * Logs push tokens and messages between Start, which subscribes, and OnDestroy, which
 * unsubscribes; without a push service both do nothing.
 */
#include "services/push_notifications.h"

namespace tw {

TW_REFLECT(PushNotifications) {}

void PushNotifications::Start() {
  service_ = services().push;
  if (!service_) return;
  // The handlers capture this object bare, so both subscriptions must end before it is destroyed.
  token_ = service_->SubscribeTokenReceived([this](const PushToken& t) { OnTokenReceived(t); });
  message_ =
      service_->SubscribeMessageReceived([this](const PushMessage& m) { OnMessageReceived(m); });
}

void PushNotifications::OnDestroy() {
  if (!service_) return;  // never started, or no service
  service_->Unsubscribe(token_);
  service_->Unsubscribe(message_);
  // A second call then returns early.
  service_ = nullptr;
}

void PushNotifications::OnTokenReceived(const PushToken&) {
  log::Info("Received a registration token for push messages.");
}

void PushNotifications::OnMessageReceived(const PushMessage& message) {
  log::Info("Received a new message from: " + message.sender);
}

}  // namespace tw
