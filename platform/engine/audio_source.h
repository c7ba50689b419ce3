#pragma once
#include "platform/audio.h"
#include "platform/engine/object.h"

namespace tw {

// Plays one-shot clips and, optionally, a loop of its own clip.
class AudioSource : public ComponentBase<AudioSource> {
 public:
  AudioClip clip;  // the loop clip
  float volume = 1.0f;
  bool loop = false;
  bool playOnStart = false;

  void PlayOneShot(const AudioClip& c, float vol);
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  void SetVolume(float v);
  void Start() override;
  void OnDeactivated() override;
  void OnDestroy() override;

 private:
  bool playing_ = false;
};

}  // namespace tw
