#pragma once
// The platform adapters the game runs against. `app/` chooses them (desktop stand-ins, script
// stand-ins); the game only sees these interfaces. Any of them may be missing (null): the game
// then skips what it would have asked of it.
namespace tw {

class AudioOut;
class Device;
class Analytics;      // platform/analytics.h
class AdNetwork;      // platform/ads.h
class GamesService;   // platform/games_service.h
class PushMessaging;  // platform/push.h
class ShareSheet;     // platform/share.h
class ReviewApi;      // platform/review.h
class Screen;         // platform/screen.h

struct Services {
  AudioOut* audio = nullptr;
  Device* device = nullptr;
  Analytics* analytics = nullptr;
  AdNetwork* ads = nullptr;
  GamesService* games = nullptr;
  PushMessaging* push = nullptr;
  ShareSheet* share = nullptr;
  ReviewApi* review = nullptr;
  Screen* screen = nullptr;
};

}  // namespace tw
