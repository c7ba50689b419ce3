#pragma once
// The platform adapters the game runs against. `app/` chooses them; the game only sees these.
namespace tw {

class AudioOut;
class Device;

struct Services {
  AudioOut* audio = nullptr;
  Device* device = nullptr;
};

}  // namespace tw
