/*
 * Adds the run's visual feedback by watching the game's state instead of being called by it: each
 * frame the diamond count, the power-up timers and the crash blast's play count are compared with
 * the values kept from the frame before, and a change starts a burst, a banner or a shake. The
 * Animate steps then work out each look from the time since it started. The ball's shadow and the
 * steering hint are components of their own. BuildRunEffects creates and wires the effects and the
 * hint, and must set their fields before their Start runs, since Start takes its baselines from
 * them.
 */
#include "scenes/run_effects.h"

#include <algorithm>
#include <cmath>

#include "common/pref_keys.h"
#include "platform/engine/lighting.h"
#include "run/collide.h"
#include "run/mechanics.h"
#include "run/player_movement.h"
#include "run/power_ups.h"
#include "scenes/ui.h"
#include "scenes/ui_palette.h"

namespace tw::scenes {

namespace {

// Just above the road, so the spot never fights with the road's surface for the same depth.
constexpr float kShadowLift = 0.02f;
// Higher than the shadow's lift, so that the ring and the spot do not share a depth either.
constexpr float kRingLift = 0.03f;
constexpr float kRingStartSize = 3.4f, kRingEndSize = 1.2f;  // across, in world units
constexpr float kShakeUnits = 0.35f;
constexpr float kFlashAlpha = 0.5f;
constexpr Color kFlashColor{1, 0.94f, 0.88f, 1};
constexpr float kHintSwayCanvas = 28, kHintSwayHz = 0.9f;

// Scales about the rect's centre: {240, 560, 600, 120} at 0.6 becomes {360, 584, 360, 72}.
Rect Scaled(const Rect& r, float scale) {
  float w = r.w * scale, h = r.h * scale;
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

// Up quickly past full size, then settling on it.
float PopScale(float t) {
  // From 0.6 to 1.1 in the first 0.15 s, then back to 1 at 0.25 s; the pieces meet at both ends,
  // so the size never jumps.
  if (t < 0.15f) return 0.6f + 0.5f * t / 0.15f;
  if (t < 0.25f) return 1.1f - 0.1f * (t - 0.15f) / 0.1f;
  return 1;
}

}  // namespace

void GroundShadow::Update() {
  if (!spot) return;
  spot->enabled = ball && ball->activeInHierarchy() && ballLook && ballLook->enabled;
  if (!spot->enabled) return;
  Vec3 at = ball->position();
  // The shadow moves away from the ball in proportion to this height. With a sun direction of
  // {0.5, -1, 0.25}, a height of 2 shifts it by +1 in x and +0.5 in z. The direction's y must not
  // be 0, as it is the divisor.
  float height = at.y - roadHeight;
  // Where a ray from the sun through the ball's centre meets the road.
  Vec3 cast{at.x - height * kSunDirection.x / kSunDirection.y, roadHeight + kShadowLift,
            at.z - height * kSunDirection.z / kSunDirection.y};
  gameObject->SetPosition(cast);
}

// ---- the run's feedback ----

void RunEffects::Start() {
  // The current values are the baselines, so that whatever is already counted or switched on at
  // the start sets off no effect.
  if (contacts) diamonds_ = contacts->money;
  if (crashBlast) blastPlays_ = crashBlast->plays;
  if (powerUps) {
    wasOn_ = {powerUps->isMagnetOn, powerUps->isMultiplierOn, powerUps->isBoostOn};
    lastTimer_ = {powerUps->MagnetTimer, powerUps->MultiplierTimer, powerUps->BoostTimer};
  }
  if (bannerPlate) {
    // AnimateBanner overwrites the rects and the plate's alpha, so the originals are kept here and
    // every frame scales from them; scaling the live rect would add up frame after frame.
    plateRect_ = bannerPlate->rect;
    bannerPlateColor_ = bannerPlate->color;
    bannerPlate->gameObject->SetActive(false);
  }
  if (banner) bannerRect_ = banner->rect;
  if (graceRing) graceRing->SetActive(false);
}

void RunEffects::Update() {
  double now = engine().time();
  // The burst sparkles around the ball as it rolls on, rather than being left behind.
  if (diamondBurst && ball) diamondBurst->gameObject->SetPosition(ball->position());
  // Watching comes before animating, so that a pickup or crash noticed in this frame is already
  // drawn in it.
  WatchDiamonds();
  WatchPowerUps();
  WatchCrash();
  AnimateBanner(now);
  AnimateCamera(now);
  AnimateGraceRing(now);
}

void RunEffects::WatchDiamonds() {
  // Only a rise counts, so diamonds_ holds the highest count seen so far.
  if (!contacts || contacts->money <= diamonds_) return;
  int gained = contacts->money - diamonds_;
  diamonds_ = contacts->money;
  if (diamondBurst) diamondBurst->Play();
  if (!plusOnes) return;
  // Diamonds that come in quick succession (a line of them, the magnet's pull) count up on one
  // text rather than piling texts on top of each other.
  double now = engine().time();
  // The pop's startedAt is left alone here, so the window runs from the first pickup of the
  // streak, not the latest. Two single diamonds within it read "+1", then "+2"; one after it
  // starts again at "+1".
  if (!plusOnes->pops.empty() && now - plusOnes->pops.back().startedAt < kCountUpSeconds) {
    streak_ += gained;
    plusOnes->pops.back().text = "+" + std::to_string(streak_);
  } else {
    streak_ = gained;
    plusOnes->Add({0, 1.4f, 0}, "+" + std::to_string(streak_));
  }
}

// A pickup switches its power-up on, or, while it runs, fills its timer up again.
void RunEffects::WatchPowerUps() {
  if (!powerUps) return;
  const std::array<bool, 3> on = {powerUps->isMagnetOn, powerUps->isMultiplierOn,
                                  powerUps->isBoostOn};
  const std::array<float, 3> timer = {powerUps->MagnetTimer, powerUps->MultiplierTimer,
                                      powerUps->BoostTimer};
  for (size_t i = 0; i < on.size(); ++i) {
    // A running timer that jumps up means a second pickup; the 0.05 margin keeps tiny rises from
    // counting. The order magnet, multiplier, boost must match that of looks, and if two are
    // picked up in one frame, the later one's banner replaces the other's.
    bool picked = on[i] && (!wasOn_[i] || timer[i] > lastTimer_[i] + 0.05f);
    if (picked) ShowBanner(looks[i]);
    wasOn_[i] = on[i];
    lastTimer_[i] = timer[i];
  }
}

void RunEffects::WatchCrash() {
  // Comparing play counts lets every further blast restart the shake and the flash.
  if (!crashBlast || crashBlast->plays == blastPlays_) return;
  blastPlays_ = crashBlast->plays;
  crashAt_ = engine().time();
}

void RunEffects::ShowBanner(const PowerUpLook& look) {
  if (!banner || !bannerPlate) return;
  banner->text = look.name;
  banner->color = look.color;
  // A pickup while the banner is up takes it over and replays the pop from the beginning.
  bannerAt_ = engine().time();
  bannerPlate->gameObject->SetActive(true);
}

void RunEffects::AnimateBanner(double now) {
  if (!banner || !bannerPlate || !bannerPlate->gameObject->activeSelf()) return;
  float t = static_cast<float>(now - bannerAt_);
  if (t > kBannerSeconds) {
    bannerPlate->gameObject->SetActive(false);
    return;
  }
  const float fadeSeconds = 0.35f;
  // Opaque until the last 0.35 s, then fading evenly: with 0.175 s left alpha is 0.5, and a plate
  // of alpha 0.55 is drawn at 0.275.
  float alpha = std::clamp((kBannerSeconds - t) / fadeSeconds, 0.0f, 1.0f);
  float scale = PopScale(t);
  bannerPlate->rect = Scaled(plateRect_, scale);
  bannerPlate->color.a = bannerPlateColor_.a * alpha;
  banner->rect = Scaled(bannerRect_, scale);
  banner->color.a = alpha;
}

// The crash shakes the picture and flashes it; the boost widens the view while it lasts.
void RunEffects::AnimateCamera(double now) {
  if (!camera) return;
  float sinceCrash = static_cast<float>(now - crashAt_);
  Vec3 shake;
  if (sinceCrash >= 0 && sinceCrash < kShakeSeconds) {
    float left = 1 - sinceCrash / kShakeSeconds;
    // Squared, so the shake dies away quickly: half way through, 0.35 is down to 0.0875. The
    // differing sine and cosine rates keep the picture from swinging along one line.
    float amount = kShakeUnits * left * left;
    shake = {amount * std::sin(sinceCrash * 70), 0.6f * amount * std::cos(sinceCrash * 55), 0};
  }
  // Written every frame, also without a crash, so that the last offset does not stick once the
  // shake is over.
  camera->shakeOffset = shake;
  float flash = sinceCrash >= 0 && sinceCrash < kFlashSeconds
                    ? kFlashAlpha * (1 - sinceCrash / kFlashSeconds)
                    : 0;
  camera->flash = {kFlashColor.r, kFlashColor.g, kFlashColor.b, flash};

  float wanted = movement && movement->isBoosted ? kBoostExtraFieldOfView : 0;
  // Closes a share of the gap each frame, about a twelfth at 60 frames a second. The cap at 1
  // keeps a frame longer than 0.2 s from overshooting the wanted view.
  float ease = std::min(1.0f, engine().deltaTime() * 5);
  extraFieldOfView_ += (wanted - extraFieldOfView_) * ease;
  camera->extraFieldOfView = extraFieldOfView_;
}

// The grace period: from the take-control hint's showing, a ring around the ball that shrinks
// to the ball as the grace runs out.
void RunEffects::AnimateGraceRing(double now) {
  if (!graceRing) return;
  bool grace = movement && movement->TakeCTRL && movement->TakeCTRL->activeSelf() && ball &&
               ball->activeInHierarchy();
  // Stamped only on the frame the grace begins, so each new grace period starts again with a
  // full-size ring.
  if (grace && !graceShown_) graceAt_ = now;
  graceShown_ = grace;
  graceRing->SetActive(grace);
  if (!grace) return;
  float t =
      std::clamp(static_cast<float>(now - graceAt_) / PlayerMovement::kGraceSeconds, 0.0f, 1.0f);
  // From 3.4 down to 1.2, passing 2.3 half way. The clamp above holds it at 1.2 if the hint
  // outlasts the grace time.
  float size = kRingStartSize + (kRingEndSize - kRingStartSize) * t;
  graceRing->transform.localScale = {size, 1, size};
  Vec3 at = ball->position();
  graceRing->SetPosition({at.x, kRingLift, at.z});
}

// ---- the steering hint ----

void SteerHint::Start() {
  const bool learnt = memory && memory->steeredRuns >= kSteeredRunsToLearn;
  // Having no steering also ends the hint here, which is why Update can use the pointer unchecked.
  done_ = prefs().GetInt(keys::kPlayCount) > kFirstRuns || learnt || !steering;
  if (steering) startValue_ = steering->value;
  if (leftArrow) leftRect_ = leftArrow->rect;
  if (rightArrow) rightRect_ = rightArrow->rect;
  if (done_) gameObject->SetActive(false);
}

void SteerHint::Update() {
  if (done_) return;
  // Any change from the starting value counts as steering, even before the hint is visible. done_
  // then stops Update, so a run is counted once.
  if (steering->value != startValue_) {
    done_ = true;
    if (memory) ++memory->steeredRuns;
    gameObject->SetActive(false);
    return;
  }
  bool steerable = movement && movement->enabled && movement->gameObject->activeInHierarchy();
  // Switches the child holding the text and arrows, not this object, so that the hint stays active
  // and keeps watching.
  if (shown) shown->SetActive(steerable);
  float sway =
      kHintSwayCanvas *
      (0.5f + 0.5f * std::sin(static_cast<float>(engine().time()) * 2 * 3.14159f * kHintSwayHz));
  // Both arrows move outwards together by 0 to 28 canvas units: from their built places, left
  // between 70 and 42, right between 880 and 908.
  if (leftArrow) leftArrow->rect.x = leftRect_.x - sway;
  if (rightArrow) rightArrow->rect.x = rightRect_.x + sway;
}

// ---- building them ----

void BuildRunEffects(Engine& e, GameObjects& g,
                     const std::array<RunEffects::PowerUpLook, 3>& looks) {
  GameObject& holder = e.CreateObject("RunEffects");
  auto& effects = holder.AddComponent<RunEffects>();
  effects.ball = g.ball;
  effects.contacts = g.contacts;
  effects.movement = g.movement;
  effects.powerUps = g.powerUps;
  effects.looks = looks;
  // Without a blast crashBlast stays null, and WatchCrash then does nothing.
  if (g.contacts && g.contacts->Blast)
    effects.crashBlast = g.contacts->Blast->GetComponent<ParticleEffect>();
  effects.camera = g.controller ? g.controller->cam : nullptr;

  auto& burst = e.CreateObject("DiamondBurst").AddComponent<ParticleEffect>();
  burst.color = kDiamondColor;
  burst.count = 16;
  burst.duration = 0.4f;
  burst.size = 0.16f;
  burst.speed = 0.7f;
  effects.diamondBurst = &burst;
  auto& plusOnes = holder.AddComponent<FloatingTexts>();
  plusOnes.color = kDiamondColor;
  plusOnes.anchor = g.ball;
  effects.plusOnes = &plusOnes;

  GameObject& ring = e.CreateObject("GraceRing");
  auto& band = ring.AddComponent<MeshRenderer>();
  band.mesh = MeshKind::Plane;
  band.surface = SurfaceStyle::Ring;
  band.material = g.palette.graceRing;
  effects.graceRing = &ring;

  // Under the power-up bars, over the middle of the road, on a light plate.
  Image& plate = AddPanel(e, g.layers.hud, "PowerUpBanner", {240, 560, 600, 120},
                          {kPlateColor.r, kPlateColor.g, kPlateColor.b, 0.55f});
  // A child of the plate, so that switching the plate off hides the name too. ShowBanner fills in
  // the empty text.
  Text& name = AddText(e, plate.gameObject, "PowerUpBannerName", "", plate.rect, 80);
  name.outline = true;
  effects.bannerPlate = &plate;
  effects.banner = &name;

  GameObject& hintHolder = e.CreateObject("SteerHint", g.layers.hud);
  auto& hint = hintHolder.AddComponent<SteerHint>();
  hint.steering = g.movement ? g.movement->move : nullptr;
  // Looked up first, because the object outlives scene loads: a new one per load would start
  // steeredRuns from its initial value, and the hint would forget earlier runs.
  hint.memory = e.FindObjectOfType<SteerHintMemory>();
  if (!hint.memory) {
    GameObject& memory = e.CreateObject("SteerHintMemory");
    e.KeepAcrossLoads(memory);
    hint.memory = &memory.AddComponent<SteerHintMemory>();
  }
  hint.movement = g.movement;
  GameObject& shown = e.CreateObject("SteerHintShown", &hintHolder);
  hint.shown = &shown;
  AddText(e, &shown, "SteerHintText", "DRAG TO STEER", {190, 1530, 700, 120}, 76).outline = true;
  hint.leftArrow = &AddText(e, &shown, "SteerHintLeft", "\u2190", {70, 1525, 130, 130}, 110);
  hint.rightArrow = &AddText(e, &shown, "SteerHintRight", "\u2192", {880, 1525, 130, 130}, 110);
  hint.leftArrow->outline = hint.rightArrow->outline = true;
}

}  // namespace tw::scenes
