#pragma once
// What the game asks of the device itself.
#include <string>

namespace tw {

enum class PlatformKind { Android, IPhone, Other };

class Device {
 public:
  virtual ~Device() = default;
  virtual void Vibrate() = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual PlatformKind platform() const = 0;
};

}  // namespace tw
