#pragma once
// The arithmetic shared by the free reward's wait and the doubled chance's run: whole seconds
// left and their "M m S s" text.
#include <cmath>
#include <string>

#include "platform/saturating.h"

namespace tw {

// Seconds left of `total` after `counted` seconds, the counted time taken to the nearest whole
// number (a half to the even neighbour, so 300.5 counted of 300 leaves 0 and 300.75 leaves -1).
inline int SecondsLeft(int total, float counted) {
  return SaturatingAdd(total, -ClampToInteger<int>(std::nearbyint(counted)));
}

// 299 reads "4 m 59 s". Whole-number division, as the stored value is shown.
inline std::string MinutesAndSeconds(int secondsLeft) {
  return std::to_string(secondsLeft / 60) + " m " + std::to_string(secondsLeft % 60) + " s";
}

}  // namespace tw
