/*
 * Builds two tables over the declared keys: each key's type, and the values of a first launch.
 * Both are function-local statics, built on the first call and then shared by const reference.
 * Types in the second are written by hand and must match the key's declaration.
 */
#include "common/pref_keys.h"

#include <initializer_list>

namespace tw::keys {

const std::map<std::string, KeyType>& Catalogue() {
  static const std::map<std::string, KeyType> catalogue = [] {
    std::map<std::string, KeyType> c;
    // AnyKey's implicit constructors let int and float keys share one list and supply the type:
    // kMoney gives "money" -> Int. A new key must be added here too, or the catalogue lacks it.
    for (AnyKey key : std::initializer_list<AnyKey>{
             kFirstPlay,    kMoney,         kHighScore,     kTotalScore,    kPlayCount,
             kAd,           kGems,          kBall,          kRoad,          kBackground,
             kBallBlue,     kBallRed,       kBallGreen,     kBallPink,      kBallFire,
             kBallIce,      kBallNeon,      kBallMetalBlue, kBallCount,     kRoadBlack,
             kRoadBlue,     kRoadRed,       kBgBlack,       kBgPurple,      kBgPurpleGradient,
             kMagnet,       kBoost,         kMultiplier,    kRewardWaiting, kRewardSeconds,
             kRewardLeft,   kDoubleRunning, kDoubleSeconds, kDoubleLeft,    kAchS50,
             kAchPlay20,    kAchS100,       kAchGems200,    kAchS500,       kAchPlay50,
             kAch5Balls,    kAchS1000,      kAchPlay100,    kAch8Balls,     kAchExact50,
             kAchieveCount, kVolume})
      c[key.name] = key.type;
    return c;
  }();
  return catalogue;
}

// The run controller's first-run defaults and the power-up durations; a test checks that a first
// launch writes exactly these.
const std::map<std::string, FirstRunValue>& FirstRunValues() {
  // Values are type, int, float, so a Float entry passes 0 for the int to reach f: volume gets
  // 0.3.
  static const std::map<std::string, FirstRunValue> values = {
      {kFirstPlay.name, {KeyType::Int, 1}},
      {kMoney.name, {KeyType::Int, 100}},
      {kHighScore.name, {KeyType::Int, 0}},
      {kAd.name, {KeyType::Int, 0}},
      {kBall.name, {KeyType::Int, 2}},
      {kRoad.name, {KeyType::Int, 2}},
      {kBackground.name, {KeyType::Int, 1}},
      {kVolume.name, {KeyType::Float, 0, 0.3f}},
      {kMagnet.name, {KeyType::Float, 0, 5.0f}},
      {kBoost.name, {KeyType::Float, 0, 5.0f}},
      {kMultiplier.name, {KeyType::Float, 0, 5.0f}},
  };
  return values;
}

}  // namespace tw::keys
