#pragma once
// The doubling offer after a game over and the flat 100-diamond reward of an ad watched
// elsewhere. The operations live on the run controller (run/mechanics.h).
#include <string>

namespace tw {

inline constexpr int kAdReward = 100;

// "You've Collected 37 Diamonds, Do You Want To Double it and Increase it to 74 By watching a
// Short Ad?"
std::string DoublingMessage(int earnedMoney);

}  // namespace tw
