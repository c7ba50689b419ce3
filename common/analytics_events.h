#pragma once
// Every analytics event the game sends: the shared vocabulary with whoever reads the numbers.
// Each carries the value 1.
#include <string>

namespace tw::events {

struct Event {
  const char* name;
  const char* parameter;
};

inline constexpr const char* kTimes = "Times";

// Achievement rewards collected
inline constexpr Event kScore50{"Score50", kTimes};
inline constexpr Event kPlay20{"Play20", kTimes};
inline constexpr Event kScore100{"Score100", kTimes};
inline constexpr Event kGems200{"Gems200", kTimes};
inline constexpr Event kScore500{"Score500", kTimes};
inline constexpr Event kPlay50{"Play50", kTimes};
inline constexpr Event kOwnBalls5{"OwnBalls5", kTimes};
inline constexpr Event kScore1000{"Score1000", kTimes};
inline constexpr Event kPlay100{"Play100", kTimes};
inline constexpr Event kAllBalls{"AllBalls", kTimes};
inline constexpr Event kExact50Score{"Exact50Score", kTimes};
// Review requests started
inline constexpr Event kInvoluntaryReview{"InvoluntaryReview", kTimes};
inline constexpr Event kVoluntaryReview{"VoluntaryReview", kTimes};
// The doubled power-up chance
inline constexpr Event kDoublePowerUpActivated{"DoublePowerUpActivated", kTimes};
inline constexpr Event kActivatePowerUpChances{"ActivatePowerUpChances", kTimes};
// Links opened
inline constexpr Event kInstagram{"Instagram", kTimes};
inline constexpr Event kDunmere{"Dunmere", kTimes};
inline constexpr Event kDunmereIos{"Dunmere_iOS", kTimes};
inline constexpr Event kPollywend{"Pollywend", kTimes};
inline constexpr Event kStorePage{"StorePage", kTimes};
inline constexpr Event kStorePageIos{"StorePage_iOS", kTimes};
// Balls bought
inline constexpr Event kBlueBalls{"BlueBalls", kTimes};
inline constexpr Event kRedBall{"RedBall", kTimes};
inline constexpr Event kGreenBall{"GreenBall", kTimes};
inline constexpr Event kPinkBall{"PinkBall", kTimes};
inline constexpr Event kFireBall{"FireBall", kTimes};
inline constexpr Event kIceBall{"IceBall", kTimes};
inline constexpr Event kMixNeonBall{"MixNeonBall", kTimes};
inline constexpr Event kMetalBlueBall{"MetalBlueBall", kTimes};
// Roads and backgrounds bought ("GreenRoad" is the red road's event)
inline constexpr Event kBlackRoad{"BlackRoad", kTimes};
inline constexpr Event kBlueRoad{"BlueRoad", kTimes};
inline constexpr Event kGreenRoad{"GreenRoad", kTimes};
inline constexpr Event kBlackBG{"BlackBG", kTimes};
inline constexpr Event kPurpleBG{"PurpleBG", kTimes};
inline constexpr Event kDarkPurpleBG{"DarkPurpleBG", kTimes};
// The free reward and the upgrades
inline constexpr Event kReward{"Reward", kTimes};
inline constexpr Event kUpMagnet{"UpMagnet", kTimes};
inline constexpr Event kUpBoost{"UpBoost", kTimes};
inline constexpr Event kUpMultiplier{"UpMultiplier", kTimes};
// Shares opened
inline constexpr Event kShareScoreSS{"Share_Score_SS", "Times_Shared_SS"};
inline constexpr Event kShareScore{"Share_Score", "Times_Shared_NoSS"};

// Sends one event with the value 1 through the analytics service, when there is one.
void Send(const Event& event);

}  // namespace tw::events
