#include "menus/music_controller.h"

#include "common/game_names.h"
#include "common/pref_keys.h"

namespace tw {

TW_REFLECT(EnemySpawner) {
  TW_FIELD(mixer);
  TW_FIELD(vol);
  TW_OP(SetLevel);
}

// The first controller stays; a copy in a scene loaded later removes itself at the end of the
// frame, so the music plays on without restarting.
void EnemySpawner::Awake() {
  std::vector<GameObject*> controllers = engine().FindGameObjectsWithTag(names::kMusicTag);
  if (controllers.size() > 1) {
    for (GameObject* other : controllers)
      if (other != gameObject)
        if (auto* kept = other->GetComponent<EnemySpawner>()) kept->AdoptSlider(vol);
    engine().Destroy(*gameObject);
  }
  engine().KeepAcrossLoads(*gameObject);
}

void EnemySpawner::Start() { StartRoutine(WaitOne()); }

Routine EnemySpawner::WaitOne() {
  co_await wait_seconds{kRestoreDelay};
  float stored = prefs().GetFloat(keys::kVolume);
  if (Slider* slider = LiveSlider()) slider->value = stored;
  if (mixer) mixer->SetVolume(stored);
}

void EnemySpawner::SetLevel() {
  Slider* slider = LiveSlider();
  if (!slider) return;
  if (mixer) mixer->SetVolume(slider->value);
  prefs().SetFloat(keys::kVolume, slider->value);
}

void EnemySpawner::AdoptSlider(Slider* slider) {
  vol = slider;
  if (vol && mixer) vol->value = mixer->volume;
}

// The slider belongs to a scene and goes with it; the controller outlives it.
Slider* EnemySpawner::LiveSlider() const {
  if (!vol) return nullptr;
  for (const auto& object : engine().objects())
    for (const auto& component : object->components())
      if (component.get() == vol) return object->pendingDestroy ? nullptr : vol;
  return nullptr;
}

}  // namespace tw
