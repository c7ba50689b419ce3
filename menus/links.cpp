/*
 * Keeps the outbound addresses in one table and opens a button's link for the platform the game
 * runs on. Open picks the target through On, hands its address to the device, then sends the
 * target's event if it has one.
 */
#include "menus/links.h"

#include "common/analytics_events.h"
#include "platform/engine.h"

namespace tw::menus {

const OutboundLinks& Links() {
  // Built on the first call and kept until the program exits, so callers may hold the reference.
  static const OutboundLinks links{
      "https://play.google.com/store/apps/details?id=com.tarnwickgames.tarnwick",
      "https://play.google.com/store/apps/dev?id=7310482265519043108",
      "https://apps.apple.com/developer/tarnwick-games/id1602419875",
      "https://play.google.com/store/apps/details?id=com.tarnwickgames.dunmere",
      "https://apps.apple.com/app/dunmere-quiz/id1609925741",
      "https://play.google.com/store/apps/details?id=com.tarnwickgames.pollywend",
      "https://www.instagram.com/tarnwickgames/",
  };
  return links;
}

const LinkTarget& LinkButton::On(PlatformKind platform) const {
  switch (platform) {
    case PlatformKind::Android:
      return android;
    case PlatformKind::IPhone:
      return ios;
    case PlatformKind::Other:
      break;
  }
  return other;
}

void Open(const LinkButton& button) {
  Device* device = services().device;
  // Without a device the button's Other target applies.
  PlatformKind platform = device ? device->platform() : PlatformKind::Other;
  const LinkTarget& target = button.On(platform);
  if (target.url.empty()) return;
  if (device) device->OpenURL(target.url);
  if (target.event) events::Send(*target.event);
}

}  // namespace tw::menus
