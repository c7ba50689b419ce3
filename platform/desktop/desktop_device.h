#pragma once
// The Device on a desktop: there is no motor to vibrate, and links open in the browser.
#include <string>

#include "platform/device.h"

namespace tw::desktop {

class DesktopDevice : public Device {
 public:
  // `platform` is what the game is told it runs on (the desktop build stands in for phones).
  explicit DesktopDevice(PlatformKind platform = PlatformKind::Other) : platform_(platform) {}

  // Counted; in the browser build also handed to the phone's motor.
  void Vibrate() override;
  // Only web and mail links are handed to the system; anything else is logged and ignored.
  void OpenURL(const std::string& url) override;
  PlatformKind platform() const override { return platform_; }

  int vibrations() const { return vibrations_; }
  const std::string& lastOpenedURL() const { return lastOpenedURL_; }

 private:
  PlatformKind platform_;
  int vibrations_ = 0;
  std::string lastOpenedURL_;
};

// Whether a link is one the desktop may open: http, https or mailto.
bool IsOpenableURL(const std::string& url);

}  // namespace tw::desktop
