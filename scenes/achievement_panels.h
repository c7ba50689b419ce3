#pragma once
// The achievements' widgets and the games service's buttons in both scenes: the unlock pop-up,
// the achievements list, the statistics panel, the waiting-rewards badge and the progress bar,
// with the sign-in holder, the tracker and the games-service bridge they need.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "scenes/game_objects.h"

namespace tw::scenes {

// In a run: the buttons sit on the results panel, whose showing makes the tracker evaluate.
void BuildGameAchievements(Engine& e, GameObjects& g);

// A locked achievement's row shows how far the player has got: its button, unavailable, reads
// "12/20" (the best score against the target for a score), and a bar under the title fills up.
// A row whose reward waits reads COLLECT; a collected one is left to the tracker (COLLECTED).
class AchievementProgress : public ComponentBase<AchievementProgress> {
 public:
  size_t index = 0;  // into AchievementTable()
  Button* collect = nullptr;
  Slider* bar = nullptr;
  void Update() override;
};

// The achievements list shows this many rows a page, each tall enough for a thumb.
inline constexpr size_t kRowsPerPage = 6;

// The list's pages: one shown at a time, turned by the arrows (each unavailable at its end), its
// number between them. The list opens on the page of the first reward that waits.
class AchievementPages : public ComponentBase<AchievementPages> {
 public:
  std::vector<GameObject*> pages;
  Button* previous = nullptr;
  Button* next = nullptr;
  Text* number = nullptr;
  void Turn(int by);
  void OnActivated() override;

 private:
  size_t shown_ = 0;
};

// How far the player is towards achievement `index`, and its target; a target of 0 when it has
// no measure (a score of exactly 50).
std::pair<int, int> AchievementProgressOf(size_t index);

// "NEXT: PLAY 20 GAMES 12/20": the locked achievement the player is nearest to, by the share
// done (the first in the list of equals), or the one without a measure when only it is left;
// empty once every achievement is unlocked.
std::string NextUnlockText();

// Keeps a text on the next unlock while it is shown; empty when there is none, and then the
// plate behind it (`backing`, when it has one) goes too: nothing relocks an achievement.
class NextUnlockLine : public ComponentBase<NextUnlockLine> {
 public:
  Text* text = nullptr;
  GameObject* backing = nullptr;
  void Update() override;
};

// Adds a next-unlock line in `at` under `parent`.
Text& AddNextUnlockLine(Engine& e, GameObject* parent, Rect at, float fontSize);
// On the menu: the buttons sit on the menu itself, and the list and statistics stay current.
void BuildMenuAchievements(Engine& e, const MenuObjects& menu);

}  // namespace tw::scenes
