/*
 * The service is looked up on each call; while it is null, events are dropped.
 */
#include "common/analytics_events.h"

#include "platform/analytics.h"
#include "platform/engine.h"

namespace tw::events {

void Send(const Event& event) {
  if (Analytics* analytics = services().analytics)
    analytics->LogEvent(event.name, event.parameter, 1);
}

}  // namespace tw::events
