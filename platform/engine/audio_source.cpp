/*
 * Passes a component's sounds to the audio output in the engine's services, skipping the call when
 * there is none; the component's own address identifies its loop there, so the loop is stopped on
 * deactivation and destruction.
 */
#include "platform/engine/audio_source.h"

#include "platform/engine/engine.h"
#include "platform/services.h"

namespace tw {

namespace {
AudioOut* Out(const Component& c) { return c.gameObject->engine().services().audio; }
}  // namespace

void AudioSource::PlayOneShot(const AudioClip& c, float vol) {
  if (AudioOut* out = Out(*this)) out->PlayOneShot(c, vol);
}

void AudioSource::Play() {
  if (loop) {
    if (AudioOut* out = Out(*this)) out->StartLoop(this, clip, volume);
    // Set even without an output; one-shots leave it alone, so Stop() does not cut them off.
    playing_ = true;
  } else {
    PlayOneShot(clip, volume);
  }
}

void AudioSource::Stop() {
  if (playing_)
    if (AudioOut* out = Out(*this)) out->StopLoop(this);
  playing_ = false;
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (playing_)
    if (AudioOut* out = Out(*this)) out->SetLoopVolume(this, v);
}

void AudioSource::Start() {
  if (playOnStart) Play();
}

void AudioSource::OnDeactivated() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace tw
