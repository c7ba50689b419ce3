#pragma once
// Sound output: one-shot clips at a volume, loops on sources, and a global pause.
#include <string>

namespace tw {

struct AudioClip {
  std::string name;  // clips are synthesised by the front end from their names
  bool operator==(const AudioClip&) const = default;
};

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
  // A looping source started or stopped; `id` tells sources apart.
  virtual void StartLoop(const void* id, const AudioClip& clip, float volume) = 0;
  virtual void StopLoop(const void* id) = 0;
  virtual void SetLoopVolume(const void* id, float volume) = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool paused() const = 0;
};

}  // namespace tw
