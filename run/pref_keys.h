#pragma once
// Everything the game remembers between launches: the names and types of the store's keys.
// Every component reads a key when it needs it and writes it back at once; nothing is cached.
#include <map>
#include <string>

namespace tw::keys {

// Progress and counters (int)
inline const std::string kFirstPlay = "firstplay";    // 1 once the first-run defaults are written
inline const std::string kMoney = "money";            // the diamond balance
inline const std::string kHighScore = "highscore";    // best final score
inline const std::string kTotalScore = "totalscore";  // sum of final scores, twice per run
inline const std::string kPlayCount = "playcount";    // runs started through Restart
inline const std::string kAd = "ad";                  // game-over counter
inline const std::string kGems = "gems";              // lifetime diamonds picked up

// Shop selections (int)
inline const std::string kBall = "mat";          // selected ball, 1 to 9
inline const std::string kRoad = "rmat";         // selected road, 1 to 4
inline const std::string kBackground = "bgmat";  // selected background, 1 to 4

// Ball ownership (int, non-zero = owned); "black" is the blue ball's key
inline const std::string kBallBlue = "black";
inline const std::string kBallRed = "red";
inline const std::string kBallGreen = "green";
inline const std::string kBallPink = "pink";
inline const std::string kBallFire = "fire";
inline const std::string kBallIce = "ice";
inline const std::string kBallNeon = "neon";
inline const std::string kBallMetalBlue = "metalblue";
inline const std::string kBallCount = "ballcnt";  // balls bought, 0 to 8

// Road and background ownership (int)
inline const std::string kRoadBlack = "blackr";
inline const std::string kRoadBlue = "bluer";
inline const std::string kRoadRed = "redr";
inline const std::string kBgBlack = "bgblack";
inline const std::string kBgPurple = "bgpurple";
inline const std::string kBgPurpleGradient = "bgpurp";

// Power-up durations in seconds (float)
inline const std::string kMagnet = "Magnet";
inline const std::string kBoost = "Boost";
inline const std::string kMultiplier = "Multiplier";

// The free reward's timer
inline const std::string kRewardWaiting = "bool";     // int: 1 while waiting
inline const std::string kRewardSeconds = "Seconds";  // float: seconds counted
inline const std::string kRewardLeft = "Minutes";     // int: whole seconds still to wait

// The doubled power-up chance's timer
inline const std::string kDoubleRunning = "bool2";     // int: 1 while running
inline const std::string kDoubleSeconds = "Seconds2";  // float: seconds counted
inline const std::string kDoubleLeft = "Minutes2";     // int: whole seconds left

// Achievement states (int: 0 locked, 1 reward waiting, 2 collected)
inline const std::string kAchS50 = "S50";
inline const std::string kAchPlay20 = "play20";
inline const std::string kAchS100 = "S100";
inline const std::string kAchGems200 = "gems200";
inline const std::string kAchS500 = "S500";
inline const std::string kAchPlay50 = "play50";
inline const std::string kAch5Balls = "5balls";
inline const std::string kAchS1000 = "S1000";
inline const std::string kAchPlay100 = "play100";
inline const std::string kAch8Balls = "8balls";
inline const std::string kAchExact50 = "exact50";
inline const std::string kAchieveCount = "Achievecnt";

// Settings (float)
inline const std::string kVolume = "volume";  // music volume, 0 to 1

enum class KeyType { Int, Float };

// Every key the game writes, with its one type; the store checks a file against it.
const std::map<std::string, KeyType>& Catalogue();

}  // namespace tw::keys
