/*
 * Keeps token and message handlers in two maps under one mutex, and calls them on the thread that
 * delivers.
 */
#include "platform/sdk/local_push.h"

namespace tw::sdk {

PushSubscription LocalPush::SubscribeTokenReceived(TokenHandler handler) {
  std::lock_guard lock(mutex_);
  PushSubscription id = next_++;
  tokenHandlers_[id] = std::move(handler);
  return id;
}

PushSubscription LocalPush::SubscribeMessageReceived(MessageHandler handler) {
  std::lock_guard lock(mutex_);
  PushSubscription id = next_++;
  messageHandlers_[id] = std::move(handler);
  return id;
}

void LocalPush::Unsubscribe(PushSubscription subscription) {
  std::lock_guard lock(mutex_);
  // Both kinds draw ids from the same counter, so an id is in at most one map and the other erase
  // does nothing.
  tokenHandlers_.erase(subscription);
  messageHandlers_.erase(subscription);
}

void LocalPush::DeliverToken(const PushToken& token) {
  // The mutex is not recursive: a handler must not call back into this object.
  std::lock_guard lock(mutex_);
  for (auto& [id, handler] : tokenHandlers_) handler(token);
}

void LocalPush::DeliverMessage(const PushMessage& message) {
  std::lock_guard lock(mutex_);
  for (auto& [id, handler] : messageHandlers_) handler(message);
}

size_t LocalPush::subscriptionCount() const {
  std::lock_guard lock(mutex_);
  return tokenHandlers_.size() + messageHandlers_.size();
}

}  // namespace tw::sdk
