#pragma once
// Everything the game remembers between launches: the store's keys, each declared once with its
// type. Every component reads a key when it needs it and writes it back at once; nothing is cached.
#include <map>
#include <string>

#include "platform/prefs.h"

namespace tw::keys {

// Progress and counters
inline constexpr IntKey kFirstPlay{"firstplay"};    // 1 once the first-run defaults are written
inline constexpr IntKey kMoney{"money"};            // the diamond balance
inline constexpr IntKey kHighScore{"highscore"};    // best final score
inline constexpr IntKey kTotalScore{"totalscore"};  // sum of final scores, twice per run
inline constexpr IntKey kPlayCount{"playcount"};    // runs started through Restart
inline constexpr IntKey kAd{"ad"};                  // game-over counter
inline constexpr IntKey kGems{"gems"};              // lifetime diamonds picked up

// Shop selections
inline constexpr IntKey kBall{"mat"};          // selected ball, 1 to 9
inline constexpr IntKey kRoad{"rmat"};         // selected road, 1 to 4
inline constexpr IntKey kBackground{"bgmat"};  // selected background, 1 to 4

// Ball ownership (non-zero = owned); "black" is the blue ball's key
inline constexpr IntKey kBallBlue{"black"};
inline constexpr IntKey kBallRed{"red"};
inline constexpr IntKey kBallGreen{"green"};
inline constexpr IntKey kBallPink{"pink"};
inline constexpr IntKey kBallFire{"fire"};
inline constexpr IntKey kBallIce{"ice"};
inline constexpr IntKey kBallNeon{"neon"};
inline constexpr IntKey kBallMetalBlue{"metalblue"};
inline constexpr IntKey kBallCount{"ballcnt"};  // balls bought, 0 to 8

// Road and background ownership
inline constexpr IntKey kRoadBlack{"blackr"};
inline constexpr IntKey kRoadBlue{"bluer"};
inline constexpr IntKey kRoadRed{"redr"};
inline constexpr IntKey kBgBlack{"bgblack"};
inline constexpr IntKey kBgPurple{"bgpurple"};
inline constexpr IntKey kBgPurpleGradient{"bgpurp"};

// Power-up durations in seconds
inline constexpr FloatKey kMagnet{"Magnet"};
inline constexpr FloatKey kBoost{"Boost"};
inline constexpr FloatKey kMultiplier{"Multiplier"};

// The free reward's timer
inline constexpr IntKey kRewardWaiting{"bool"};       // 1 while waiting
inline constexpr FloatKey kRewardSeconds{"Seconds"};  // seconds counted
inline constexpr IntKey kRewardLeft{"Minutes"};       // whole seconds still to wait

// The doubled power-up chance's timer
inline constexpr IntKey kDoubleRunning{"bool2"};       // 1 while running
inline constexpr FloatKey kDoubleSeconds{"Seconds2"};  // seconds counted
inline constexpr IntKey kDoubleLeft{"Minutes2"};       // whole seconds left

// Achievement states (0 locked, 1 reward waiting, 2 collected)
inline constexpr IntKey kAchS50{"S50"};
inline constexpr IntKey kAchPlay20{"play20"};
inline constexpr IntKey kAchS100{"S100"};
inline constexpr IntKey kAchGems200{"gems200"};
inline constexpr IntKey kAchS500{"S500"};
inline constexpr IntKey kAchPlay50{"play50"};
inline constexpr IntKey kAch5Balls{"5balls"};
inline constexpr IntKey kAchS1000{"S1000"};
inline constexpr IntKey kAchPlay100{"play100"};
inline constexpr IntKey kAch8Balls{"8balls"};
inline constexpr IntKey kAchExact50{"exact50"};
inline constexpr IntKey kAchieveCount{"Achievecnt"};

// Settings
inline constexpr FloatKey kVolume{"volume"};  // music volume, 0 to 1

enum class KeyType { Int, Float };

// A key of either type, for the list of them all.
struct AnyKey {
  constexpr AnyKey(IntKey key) : name(key.name), type(KeyType::Int) {}
  constexpr AnyKey(FloatKey key) : name(key.name), type(KeyType::Float) {}
  const char* name;
  KeyType type;
};

// Every key the game writes, with its one type; the store checks a file against it.
const std::map<std::string, KeyType>& Catalogue();

// What the first launch writes into a key; the keys not listed start missing.
struct FirstRunValue {
  KeyType type;
  int i = 0;
  float f = 0;
};
const std::map<std::string, FirstRunValue>& FirstRunValues();

}  // namespace tw::keys
