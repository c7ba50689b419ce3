/*
 * Plays runs unattended with a player's means: it moves the steering slider, presses panel buttons
 * and buys from the shop. StartRun comes first in each run, since it finds the scene's objects and
 * clears the last run's records. Act is then called repeatedly until it returns true, and Report
 * sums the run up. While the ball rolls, LookAhead turns the scene into a RoadAhead, from which
 * the planner or the new-player model picks the slider's position. The pointers found by StartRun
 * serve until the next StartRun, so they are valid only while that scene's objects live.
 */
#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_layout.h"
#include "run/collide.h"
#include "run/continue_offer.h"
#include "run/mechanics.h"
#include "run/player_movement.h"

namespace tw::app {

namespace {

// How far ahead and behind the ball the bot looks for things on the road.
constexpr float kSeenAhead = SteeringPlanner::kLookahead + 5;
// The test is on an object's centre, so a long obstacle can be behind the ball by its centre and
// still reach alongside it.
constexpr float kSeenBehind = 3;

// What a pickup is worth to the bot, in diamonds: the power-ups are worth a detour.
float PickupWorth(const std::string& tag) {
  if (tag == names::kBoostPickupTag) return 8;
  if (tag == names::kMagnetPickupTag || tag == names::kMultiplierPickupTag) return 5;
  return 1;
}

// The drawn size comes first, the collider's only where there is no mesh. With neither, a unit
// cube stands in so that the hazard still has an extent.
Vec3 SeenSize(const GameObject& o) {
  if (auto* mesh = o.GetComponent<MeshRenderer>()) return mesh->size;
  if (auto* box = o.GetComponent<BoxCollider>()) return box->size;
  return {1, 1, 1};
}

// "Tile 3 gates" is a copy of the layout "gates".
std::string LayoutOf(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (p->name.rfind(names::kTileNamePrefix, 0) != 0) continue;
    // Starting at index 5 skips the space after "Tile". In "Tile 3 gates" the search finds index
    // 6, and the text from 7 on is "gates". A name without a second space is returned whole.
    size_t space = p->name.find(' ', 5);
    return space == std::string::npos ? p->name : p->name.substr(space + 1);
  }
  return "the road";
}

// Searches depth first, the root itself included, and returns the first match in child order, or
// null for a null root.
Button* FindButton(GameObject* root, const std::string& label) {
  if (!root) return nullptr;
  if (auto* button = root->GetComponent<Button>(); button && button->label == label) return button;
  for (GameObject* child : root->children())
    if (Button* found = FindButton(child, label)) return found;
  return nullptr;
}

bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// Whether the strip a gate slides over is marked on the road beside it.
bool HasTrackMark(const GameObject& gate) {
  // The mark is a sibling that carries the gate's name plus a suffix, so a gate without a parent
  // has none.
  if (!gate.parent()) return false;
  const std::string mark = gate.name + names::kGateTrackSuffix;
  for (const GameObject* sibling : gate.parent()->children())
    if (sibling->name == mark && sibling->activeInHierarchy()) return true;
  return false;
}

// The continue panel's buttons, by their objects' names in the scene.
constexpr char kPayButton[] = "Continue200";
constexpr char kDeclineButton[] = "NoThanks";

// The same search as FindButton, but by the object's name, so it does not depend on the label
// shown.
Button* FindButtonNamed(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (auto* button = root->GetComponent<Button>(); button && root->name == name) return button;
  for (GameObject* child : root->children())
    if (Button* found = FindButtonNamed(child, name)) return found;
  return nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(Engine& engine) : engine_(engine) {}

AutoplayBot::AutoplayBot(Engine& engine, const content::NewPlayerSettings& newPlayer, unsigned seed)
    : engine_(engine) {
  // Once this is set, Steer uses the new-player model instead of the planner.
  newPlayer_.emplace(newPlayer, seed);
}

// The price here only decides whether to try; the shop's own operation does the charging. Items
// without an owned key can be bought repeatedly, until BuyOne sees a press that costs nothing.
const std::vector<AutoplayBot::ShopItem>& AutoplayBot::Catalogue() {
  // Cheapest first, so that the first diamonds go to what counts towards the ball achievements.
  static const std::vector<ShopItem> items = {
      {"mechanics", "ChangeMaterialblue", keys::kBallBlue, 500},
      {"mechanics", "ChangeMaterialred", keys::kBallRed, 500},
      {"mechanics", "ChangeMaterialgreen", keys::kBallGreen, 500},
      {"mechanics", "ChangeMaterialpink", keys::kBallPink, 500},
      {"mechanics", "ChangeMaterialmetalblue", keys::kBallMetalBlue, 500},
      {"Upgrade", "UpMagnet", std::nullopt, 200},
      {"Upgrade", "UpMultiplier", std::nullopt, 250},
      {"Upgrade", "UpBoost", std::nullopt, 300},
      {"mechanics", "ChangeMaterialfire", keys::kBallFire, 1000},
      {"mechanics", "ChangeMaterialice", keys::kBallIce, 1000},
      {"mechanics", "ChangeMaterialneon", keys::kBallNeon, 1000},
      {"mechanics", "ChangeBGBlack", keys::kBgBlack, 1000},
      {"mechanics", "ChangeBGPurple", keys::kBgPurple, 1000},
      {"mechanics", "ChangeBGPurpgrad", keys::kBgPurpleGradient, 1000},
      {"mechanics", "ChangeRoadBlack", keys::kRoadBlack, 1200},
      {"mechanics", "ChangeRoadBlue", keys::kRoadBlue, 1200},
      {"mechanics", "ChangeRoadRed", keys::kRoadRed, 1200},
  };
  return items;
}

void AutoplayBot::StartRun() {
  movement_ = engine_.FindObjectOfType<PlayerMovement>();
  ball_ = movement_ ? movement_->gameObject : nullptr;
  contacts_ = engine_.FindObjectOfType<collide>();
  controller_ = engine_.FindObjectOfType<mechanics>();
  offer_ = engine_.FindObjectOfType<Respawn>();
  // Cleared because the loop assigns only on a match, and a slider from the last scene would
  // otherwise remain. If several match, the last one is kept.
  steering_ = nullptr;
  for (const auto& o : engine_.objects())
    if (auto* s = o->GetComponent<Slider>(); s && s->steeringControl) steering_ = s;
  runStartFrame_ = engine_.frameCount();
  runStartTime_ = engine_.time();
  // A negative value means no crash yet; NoteCrash tests for it, and Report passes it on for a run
  // without a crash.
  firstCrashSeconds_ = -1;
  if (newPlayer_) newPlayer_->Reset(ball_ ? ball_->position().x : 0);
  furthestZ_ = ball_ ? ball_->position().z : 0;
  wasRolling_ = false;
  continues_ = 0;
  lastCrash_.clear();
  endedBy_.clear();
  // Both maps are keyed by object id, so what was learnt about the last run's gates is dropped.
  gateLastX_.clear();
  gateDirection_.clear();
}

bool AutoplayBot::Act() {
  if (!ball_ || !movement_ || !contacts_) return true;  // not a run of the "Game" scene
  if (Shown(contacts_->panel)) {
    // A reason stored by GiveUp is kept; otherwise the last crash is named.
    if (endedBy_.empty()) endedBy_ = lastCrash_.empty() ? "game over" : lastCrash_;
    return true;
  }
  if (offer_ && Shown(offer_->continueads)) {
    AnswerContinueOffer();
    return false;
  }
  const bool rolling = ball_->activeInHierarchy() && movement_->enabled;
  // A crash is seen as a change from rolling to stopped between two looks, so a ball that stays
  // stopped is not noted again.
  if (wasRolling_ && !rolling) NoteCrash();
  wasRolling_ = rolling;
  if (rolling) {
    furthestZ_ = std::max(furthestZ_, ball_->position().z);
    if (givingUp())
      SteerIntoNextObstacle();
    else
      Steer();
  }
  return false;
}

void AutoplayBot::GiveUp(const std::string& why) {
  // The first reason stands, so the report tells why the bot gave up and not which obstacle it
  // then hit.
  if (endedBy_.empty()) endedBy_ = why;
}

void AutoplayBot::SteerIntoNextObstacle() {
  if (!steering_) return;
  const Vec3 ball = ball_->position();
  GameObject* target = nullptr;
  for (GameObject* o : engine_.FindGameObjectsWithTag(names::kEnemyTag)) {
    const float z = o->position().z;
    // Obstacles beside or behind the ball are left out by the margin of 1; of the rest, the one
    // with the lowest z is next.
    if (z > ball.z + 1 && (!target || z < target->position().z)) target = o;
  }
  if (!target) return;
  const float reach = content::kSidewaysReachPerFrame;
  // The slider is set no further from the ball than one frame's reach, so a distant target is
  // approached over several calls.
  steering_->SetValueFromInput(std::clamp(target->position().x, ball.x - reach, ball.x + reach));
}

RunReport AutoplayBot::Report() const {
  RunReport report;
  report.score = controller_ ? FinalScore(controller_->Scr) : 0;
  report.diamonds = contacts_ ? contacts_->money : 0;
  // Ten units of z make one unit of distance, as in LookAhead: z 1234 is reported as 123.4.
  report.distance = furthestZ_ / 10;
  report.frames = engine_.frameCount() - runStartFrame_;
  report.continues = continues_;
  report.firstCrashSeconds = firstCrashSeconds_;
  report.endedBy = endedBy_;
  return report;
}

RoadAhead AutoplayBot::LookAhead() {
  RoadAhead road;
  const Vec3 ball = ball_->position();
  road.ballX = ball.x;
  road.ballZ = ball.z;
  road.stepZ = movement_->Speed * Engine::kFixedStep;
  road.frameSeconds = Engine::kFixedStep;
  // Players learn where the ball speeds up; without that a tight line past an obstacle can
  // close as the speed changes under it.
  if (!movement_->isBoosted) {
    float speed = movement_->Speed;
    // Walks the ten-unit boundaries ahead, starting with the first one past the ball: at z 47 that
    // is d = 5, or z 50. Only boundaries where the speed changes are recorded.
    for (float d = std::floor(ball.z / 10) + 1; d * 10 < ball.z + kSeenAhead; d += 1) {
      // Asks for the middle of the stretch, so the answer does not hang on how the boundary itself
      // is treated. The speed found so far is passed in, which is why the stretches must be taken
      // in order.
      const float next = SpeedForDistance(d + 0.5f, speed);
      if (next != speed) road.speedChanges.push_back({d * 10, next * Engine::kFixedStep});
      speed = next;
    }
  }
  auto nearby = [&](const Vec3& p) {
    return p.z > ball.z - kSeenBehind && p.z < ball.z + kSeenAhead;
  };

  // One pass over the scene sorts what the bot looks at by tag, in the scene's order.
  constexpr const char* kPickupTags[] = {names::kDiamondTag, names::kMagnetPickupTag,
                                         names::kMultiplierPickupTag, names::kBoostPickupTag};
  // These lists are members and still hold the previous call's objects.
  enemies_.clear();
  for (auto& seen : pickupsSeen_) seen.clear();
  for (const auto& object : engine_.objects()) {
    GameObject* o = object.get();
    if (!o->activeInHierarchy() || o->tag.empty()) continue;
    if (o->tag == names::kEnemyTag) {
      enemies_.push_back(o);
      continue;
    }
    // The index ties each list to its tag; the loop that fills the road's pickups relies on the
    // same order to give them their worth.
    for (size_t k = 0; k < std::size(kPickupTags); ++k)
      if (o->tag == kPickupTags[k]) pickupsSeen_[k].push_back(o);
  }

  for (GameObject* o : enemies_) {
    const Vec3 p = o->position();
    if (!nearby(p)) continue;
    const Vec3 size = SeenSize(*o);
    Hazard h;
    h.centerX = p.x;
    h.halfWidth = size.x / 2;
    h.minZ = p.z - size.z / 2;
    h.maxZ = p.z + size.z / 2;
    if (auto* slide = o->GetComponent<PingPongAnimation>(); slide && slide->period > 0) {
      // The gate's track and pace are plain to see; which way it is going shows from frame to
      // frame.
      h.slides = true;
      h.sliding = slide->enabled;
      h.lowX = std::min(slide->from.x, slide->to.x);
      h.highX = std::max(slide->from.x, slide->to.x);
      // Takes the period as one trip there and back: a track from -2 to 2 with a period of 4 gives
      // 2 * 4 / 4 = 2. The period test above keeps the division from zero.
      h.speed = 2 * (h.highX - h.lowX) / slide->period;
      h.startX = slide->from.x;
      h.trackShown = HasTrackMark(*o);
      // A gate seen for the first time is assumed to head from its start towards its end. The
      // reference points into the map, so a correction below is remembered for the next call.
      int& direction =
          gateDirection_.try_emplace(o->id, slide->to.x >= slide->from.x ? 1 : -1).first->second;
      auto last = gateLastX_.find(o->id);
      // A move from x 1.0 to 1.2 gives 1, and a move back gives -1. A gate that has not moved
      // keeps its last direction.
      if (last != gateLastX_.end() && p.x != last->second) direction = p.x > last->second ? 1 : -1;
      h.direction = direction;
      gateLastX_[o->id] = p.x;
    }
    road.hazards.push_back(h);
  }
  for (size_t k = 0; k < std::size(kPickupTags); ++k) {
    const float worth = PickupWorth(kPickupTags[k]);
    for (GameObject* o : pickupsSeen_[k]) {
      const Vec3 p = o->position();
      if (nearby(p)) road.pickups.push_back({p.x, p.z, worth});
    }
  }
  return road;
}

void AutoplayBot::Steer() {
  if (!steering_) return;
  if (newPlayer_)
    steering_->SetValueFromInput(newPlayer_->NextX(LookAhead(), engine_.time()));
  else
    steering_->SetValueFromInput(planner_.NextX(LookAhead()));
}

// Through the panel's buttons, as a player's press (and so the run's recording) goes.
void AutoplayBot::AnswerContinueOffer() {
  // Money equal to the price is enough. A run being given up is never paid for, since continuing
  // would only prolong it.
  const bool pay = !givingUp() && engine_.prefs().GetInt(keys::kMoney) >= Respawn::kPrice;
  Button* button = FindButtonNamed(offer_->continueads, pay ? kPayButton : kDeclineButton);
  if (pay) ++continues_;
  if (button) {
    button->Press();
  } else if (pay) {
    offer_->Cont200();  // the operations the buttons are bound to
  } else {
    offer_->Decline();
  }
}

// The ball has just stopped: name what it hit, the obstacle nearest to it.
void AutoplayBot::NoteCrash() {
  // Only the run's first crash sets this; later ones after a continue leave it alone.
  if (firstCrashSeconds_ < 0) firstCrashSeconds_ = engine_.time() - runStartTime_;
  const Vec3 ball = ball_->position();
  GameObject* nearest = nullptr;
  float best = 0;
  for (GameObject* o : engine_.FindGameObjectsWithTag(names::kEnemyTag)) {
    const Vec3 p = o->position();
    // Measured on the road plane, so a difference in height does not count.
    const float d = std::hypot(p.x - ball.x, p.z - ball.z);
    if (!nearest || d < best) {
      nearest = o;
      best = d;
    }
  }
  char z[32];
  std::snprintf(z, sizeof z, "%.1f", ball.z);
  if (!nearest) {
    lastCrash_ = std::string("crash at z ") + z;
    return;
  }
  std::string what = nearest->name;
  // The parent is named only when it is a cube set; other parents would say nothing about the
  // obstacle.
  if (GameObject* set = nearest->parent();
      set && set->name.rfind(names::kCubeSetNamePrefix, 0) == 0)
    what += " of " + set->name;
  // Gives a line such as: crash into Cube on "gates" at z 412.5.
  lastCrash_ = "crash into " + what + " on \"" + LayoutOf(*nearest) + "\" at z " + z;
}

// Returns false when the type or operation is not registered, the operation takes arguments, or no
// such component is found; BuyOne then passes over the item.
bool AutoplayBot::CallOperation(const std::string& type, const std::string& operation) {
  const TypeInfo* info = TypeRegistry::Get().ByName(type);
  if (!info) return false;
  auto op = info->ops.find(operation);
  if (op == info->ops.end() || op->second.arity != 0) return false;
  Component* target = engine_.FindComponentByType(info->type, true);
  if (!target) return false;
  return !op->second.call(*target, {});
}

void AutoplayBot::CloseNoMoneyPanel() {
  if (controller_ && Shown(controller_->nomoney)) controller_->nomoneyClose();
}

// Buys one item at most and returns its operation's name, or nothing when no item can be bought.
std::optional<std::string> AutoplayBot::BuyOne() {
  PrefStore& store = engine_.prefs();
  for (const ShopItem& item : Catalogue()) {
    const int money = store.GetInt(keys::kMoney);
    // The reserve must remain after the purchase, so that diamonds for continuing a run are not
    // spent in the shop.
    if (money < item.price + kContinueReserve) continue;
    if (item.ownedKey && store.GetInt(*item.ownedKey) != 0) continue;
    // StartRun does not clear this list, so an item marked here is not tried again by this bot.
    if (std::find(soldOut_.begin(), soldOut_.end(), item.operation) != soldOut_.end()) continue;
    if (!CallOperation(item.type, item.operation)) continue;  // not in this build
    // Success is judged by the money going down, as the operation itself does not report a
    // purchase.
    if (store.GetInt(keys::kMoney) < money) return item.operation;
    // Pressed but nothing was charged: the upgrade is at its maximum, or the price differs.
    soldOut_.push_back(item.operation);
    CloseNoMoneyPanel();
  }
  return std::nullopt;
}

void AutoplayBot::PlayAgain() {
  // Uses the results panel found by StartRun, so it belongs after a run and before the next
  // StartRun.
  if (Button* again = FindButton(contacts_ ? contacts_->panel : nullptr, names::kPlayAgainLabel)) {
    again->Press();
  } else if (controller_) {
    controller_->Restart();  // the operation the button is bound to
  }
}

}  // namespace tw::app
