/*
 * Moves the ball along the road and controls when it can crash. Update picks Speed from the
 * distance or the boost, FixedUpdate applies it to z, and the slider sets x through ctrl. A boost
 * or a revive turns the ball into a trigger without gravity, and SlowDown makes it solid again
 * after a grace period. Level1 is a simpler mover with a fixed Speed that shares the steering.
 */
#include "run/player_movement.h"

#include "common/game_names.h"
#include "run/mechanics.h"

namespace tw {

TW_REFLECT(PlayerMovement) {
  TW_FIELD(player);
  TW_FIELD(Trail);
  TW_FIELD(SpeedLines);
  TW_FIELD(TakeCTRL);
  TW_FIELD(Speed);
  TW_FIELD(isBoosted);
  TW_FIELD(move);
  TW_FIELD(trail);
  TW_FIELD(ball);
  TW_OP(ctrl);
  TW_OP(BoostOn);
  TW_OP(BoostOff);
  TW_OP(Respawn);
}

float SpeedForDistance(float d, float current) {
  struct Band {
    float above, below, speed;
  };
  static constexpr Band kBands[] = {
      {30, 100, 49}, {100, 200, 56}, {200, 300, 62}, {300, 400, 67}, {400, 500, 74},
  };
  // Both bounds are exclusive: 150 gives 56, while exactly 100 matches neither neighbour and keeps
  // the current speed until the ball has passed it.
  for (const Band& band : kBands)
    if (d > band.above && d < band.below) return band.speed;
  if (d > 700) return 80;
  return current;  // d <= 30, a bound itself, or the stretch from 500 to 700
}

void PlayerMovement::Awake() {
  if (auto* m = engine().FindObjectOfType<mechanics>()) player = m->player;
}

void PlayerMovement::Update() {
  if (isBoosted) {
    Speed = kBoostSpeed;
    return;
  }
  // Distance is z / 10, the same scale as the score, so z 1500 is looked up as 150.
  if (player) Speed = SpeedForDistance(player->position().z / 10, Speed);
}

void PlayerMovement::FixedUpdate() {
  if (ball) {
    Vec3 pos = ball->position();
    pos.z += Speed * engine().deltaTime();
    ball->SetPosition(pos);
  }
  if (Trail && player) Trail->SetPosition(player->position() + Vec3{0, -0.4f, 1});
}

namespace {
// The ball jumps to exactly the slider's value: no smoothing, no clamping beyond its range.
void SteerTo(GameObject* ball, const Slider* move) {
  if (!ball || !move) return;
  Vec3 pos = ball->position();
  // Only x is replaced, so steering leaves the forward motion written to z untouched.
  pos.x = move->value;
  ball->SetPosition(pos);
}
}  // namespace

void PlayerMovement::ctrl() { SteerTo(ball, move); }

void PlayerMovement::HoldSteering(bool held) {
  if (move) move->interactable = !held;
}

// Gravity goes off together with the solid collider, because a trigger is not held up by the road
// and would fall through it.
void PlayerMovement::BoostOn() {
  if (player) player->useGravity = false;
  isBoosted = true;
  if (SpeedLines) SpeedLines->SetActive(true);
  if (player) player->SetTrigger(true);
}

// The ball is not made solid here: SlowDown does that after the grace period, so an obstacle met
// right after the boost is still smashed.
void PlayerMovement::BoostOff() {
  isBoosted = false;
  if (SpeedLines) SpeedLines->SetActive(false);
  StartRoutine(SlowDown());
}

void PlayerMovement::Respawn() {
  if (player) {
    player->useGravity = false;
    player->SetTrigger(true);
  }
  StartRoutine(SlowDown());
}

Routine PlayerMovement::SlowDown() {
  if (TakeCTRL) TakeCTRL->SetActive(true);
  co_await wait_seconds{kGraceSeconds};
  // A boost that started meanwhile keeps the ball a trigger; its own end starts a new grace.
  if (!isBoosted && player) {
    player->SetTrigger(false);
    player->useGravity = true;
  }
  // Hidden even when a new boost kept the ball a trigger; that boost's own SlowDown shows it
  // again.
  if (TakeCTRL) TakeCTRL->SetActive(false);
}

TW_REFLECT(Level1) {
  TW_FIELD(player);
  TW_FIELD(Trail);
  TW_FIELD(Speed);
  TW_FIELD(move);
  TW_FIELD(trail);
  TW_FIELD(ball);
  TW_OP(ctrl);
}

void Level1::Awake() {
  if (auto* m = engine().FindObjectOfType<mechanics>()) player = m->player;
}

// Moves ball directly, while player, taken from the controller in Awake, only tells where Trail
// goes.
void Level1::Update() {
  if (ball) {
    Vec3 pos = ball->position();
    pos.z += Speed;  // per frame, whatever the frame length
    ball->SetPosition(pos);
  }
  if (Trail && player) Trail->SetPosition(player->position() + Vec3{0, -0.415f, 1});
}

void Level1::OnTriggerEnter(GameObject& other) {
  if (other.tag == names::kFinishTag) log::Info("hogya!!");
}

void Level1::ctrl() { SteerTo(ball, move); }

}  // namespace tw
