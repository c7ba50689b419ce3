#pragma once
// The game's outbound links: every store page, developer page and social page in one place.
#include <string>

#include "platform/device.h"

namespace tw::events {
struct Event;
}

namespace tw::menus {

struct OutboundLinks {
  std::string gameStorePage;     // this game on the Android app store
  std::string developerAndroid;  // the maker's apps on the Android app store
  std::string developerIos;      // the maker's apps on the iOS App Store
  std::string dunmereAndroid;    // the quiz game Dunmere on the Android app store
  std::string dunmereIos;        // the same on the iOS App Store
  std::string pollywendAndroid;  // the game Pollywend on the Android app store
  std::string instagram;         // the maker's Instagram profile
};

const OutboundLinks& Links();

// What one link button does on one platform: a link (empty: nothing) and its event (or none).
struct LinkTarget {
  std::string url;
  const events::Event* event = nullptr;
};

// What a link button does on each platform.
struct LinkButton {
  LinkTarget android, ios, other;
  const LinkTarget& On(PlatformKind platform) const;
};

// Hands the link to the device and then reports its event; nothing at all for an empty link.
void Open(const LinkButton& button);

}  // namespace tw::menus
