#include "run/pref_keys.h"

namespace tw::keys {

const std::map<std::string, KeyType>& Catalogue() {
  static const std::map<std::string, KeyType> catalogue = [] {
    std::map<std::string, KeyType> c;
    for (const std::string* k : {&kFirstPlay,
                                 &kMoney,
                                 &kHighScore,
                                 &kTotalScore,
                                 &kPlayCount,
                                 &kAd,
                                 &kGems,
                                 &kBall,
                                 &kRoad,
                                 &kBackground,
                                 &kBallBlue,
                                 &kBallRed,
                                 &kBallGreen,
                                 &kBallPink,
                                 &kBallFire,
                                 &kBallIce,
                                 &kBallNeon,
                                 &kBallMetalBlue,
                                 &kBallCount,
                                 &kRoadBlack,
                                 &kRoadBlue,
                                 &kRoadRed,
                                 &kBgBlack,
                                 &kBgPurple,
                                 &kBgPurpleGradient,
                                 &kRewardWaiting,
                                 &kRewardLeft,
                                 &kDoubleRunning,
                                 &kDoubleLeft,
                                 &kAchS50,
                                 &kAchPlay20,
                                 &kAchS100,
                                 &kAchGems200,
                                 &kAchS500,
                                 &kAchPlay50,
                                 &kAch5Balls,
                                 &kAchS1000,
                                 &kAchPlay100,
                                 &kAch8Balls,
                                 &kAchExact50,
                                 &kAchieveCount})
      c[*k] = KeyType::Int;
    for (const std::string* k :
         {&kMagnet, &kBoost, &kMultiplier, &kRewardSeconds, &kDoubleSeconds, &kVolume})
      c[*k] = KeyType::Float;
    return c;
  }();
  return catalogue;
}

}  // namespace tw::keys
