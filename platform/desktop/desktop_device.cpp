/*
 * Counts vibrations and passes links to SDL once their scheme has been checked.
 */
#include "platform/desktop/desktop_device.h"

#include <SDL.h>

#include "platform/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser.h"
#endif

namespace tw::desktop {

bool IsOpenableURL(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme))
      return true;
  return false;
}

void DesktopDevice::Vibrate() {
  ++vibrations_;
#ifdef __EMSCRIPTEN__
  web::Vibrate();
#endif
}

void DesktopDevice::OpenURL(const std::string& url) {
  if (!IsOpenableURL(url)) {
    log::Error("not opening the link \"" + url + "\": only http, https and mailto links open");
    return;
  }
  // Set before the attempt, so it also holds a link that SDL failed to open.
  lastOpenedURL_ = url;
  if (SDL_OpenURL(url.c_str()) != 0)
    log::Error("cannot open the link " + url + ": " + SDL_GetError());
}

}  // namespace tw::desktop
