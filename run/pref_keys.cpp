/*
 * Builds the table of stored key names and their types on the first call and hands out that same
 * map afterwards.
 */
#include "run/pref_keys.h"

#include <initializer_list>

namespace tw::keys {

const std::map<std::string, KeyType>& Catalogue() {
  static const std::map<std::string, KeyType> catalogue = [] {
    std::map<std::string, KeyType> c;
    // A new key has to be added to this list as well as declared, or the catalogue will not
    // contain it. The map is indexed by name, so two keys sharing one name would collapse into a
    // single entry.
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

}  // namespace tw::keys
