/*
 * Awake lets the first holder stay and sign in, Start decides on the promotion, and OnDestroy
 * frees the place for a new holder.
 */
#include "achievements/login_once.h"

#include "achievements/leaderboard_vavaz.h"
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "run/mechanics.h"

namespace tw {

namespace {
// The promotion waits until the player has shown they stay with the game.
constexpr int kRunsBeforePromotion = 10;
}  // namespace

LoginOnce* LoginOnce::Instance = nullptr;

void LoginOnce::Awake() {
  if (Instance) {
    // Start reads this, so a copy that still gets that far offers nothing.
    removed_ = true;
    engine().Destroy(*gameObject);
    return;
  }
  Instance = this;
  engine().KeepAcrossLoads(*gameObject);
  SignInToGamesService();
}

void LoginOnce::Start() {
  if (removed_) return;
  if (engine().sceneName() != names::kMainMenuScene) return;
  // Strictly more is needed: 10 runs return here, 11 go on.
  if (prefs().GetInt(keys::kPlayCount) <= kRunsBeforePromotion) return;
  if (auto* controller = engine().FindObjectOfType<mechanics>()) controller->ShowPollywendPromo();
}

void LoginOnce::OnDestroy() {
  // A removed copy must not clear the pointer to the kept holder.
  if (Instance == this) Instance = nullptr;
}

}  // namespace tw

using tw::LoginOnce;
TW_REFLECT(LoginOnce) {}
