/*
 * Hands each delayed call to a component on one named helper object, which is created when first
 * needed.
 */
#include "platform/sdk/main_thread.h"

namespace tw::sdk {

namespace {

constexpr char kHelperName[] = "SDK callbacks";

class CallbackQueue : public ComponentBase<CallbackQueue> {};

}  // namespace

void RunLater(Engine& engine, double seconds, std::function<void()> call) {
  GameObject* helper = engine.FindAny(kHelperName);
  // A helper about to be destroyed would take the new call with it.
  if (!helper || helper->pendingDestroy) helper = &engine.CreateObject(kHelperName);
  auto* queue = helper->GetComponent<CallbackQueue>();
  if (!queue) queue = &helper->AddComponent<CallbackQueue>();
  queue->Invoke(std::move(call), seconds);
}

}  // namespace tw::sdk
