#pragma once
// The names the scenes and the components agree on: scene names, object tags and the objects one
// looks up by name. A typo in a literal compiles and fails silently; a typo here does not compile.

namespace tw::names {

// Scenes, as registered with the engine.
inline constexpr char kMainMenuScene[] = "Main Menu";
inline constexpr char kGameScene[] = "Game";

// Tags of what the ball touches on the road.
inline constexpr char kEnemyTag[] = "Enemy";  // obstacles, cube sets and gates: a crash
inline constexpr char kDiamondTag[] = "Diamonds";
inline constexpr char kMagnetPickupTag[] = "CollectMagnet";
inline constexpr char kMultiplierPickupTag[] = "CollectMultiplier";
inline constexpr char kBoostPickupTag[] = "CollectBoost";
inline constexpr char kFinishTag[] = "finish";
// The magnet's effect volume around the ball: the diamonds it touches are pulled in.
inline constexpr char kMagnetFieldTag[] = "Magnet";
// The object that plays the music; there is one in every scene.
inline constexpr char kMusicTag[] = "music";

// Objects found by name.
inline constexpr char kBallObject[] = "Ball";
inline constexpr char kSteeringObject[] = "Steering";  // the steering slider
inline constexpr char kRoadSurfaceObject[] = "Road";   // a tile layout's surface, recoloured
inline constexpr char kStartRoadObject[] = "StartRoad";
inline constexpr char kPauseButtonObject[] = "PauseButton";  // the run's II button
// A tile on the road is named "Tile <n> <layout>"; its cube sets "CubeSet <n>".
inline constexpr char kTileNamePrefix[] = "Tile ";
inline constexpr char kCubeSetNamePrefix[] = "CubeSet ";
// The strip marking where "Gate <n>" slides is "Gate <n> track", beside it on the tile.
inline constexpr char kGateTrackSuffix[] = " track";

// Button labels the autoplay bot presses.
inline constexpr char kPlayLabel[] = "PLAY";
inline constexpr char kPlayAgainLabel[] = "PLAY AGAIN";

}  // namespace tw::names
