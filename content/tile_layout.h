#pragma once
// Tile layouts: the hand-made pieces of road that the endless track is copied from. Plain data,
// read from content/tiles.json and turned into scene objects by scenes/.
//
// Coordinates are local to the tile: x across the road (0 at its middle), y up (0 at the road's
// top surface), z along the road from 0 (the tile's start) to kTileLength.
#include <cmath>
#include <string>
#include <vector>

namespace tw::content {

// The geometry every layout is made for; the "Game" scene uses the same numbers.
inline constexpr float kTileLength = 60.0f;
inline constexpr float kRoadHalfWidth = 5.0f;  // the road surface spans x in [-5, 5]
inline constexpr float kSteerMin = -4.4f;      // the steering slider's range: the ball's x
inline constexpr float kSteerMax = 4.4f;
inline constexpr float kBallRadius = 0.5f;
inline constexpr float kFixedStep = 0.01f;  // seconds
inline constexpr float kMaxSpeed = 120.0f;  // units per second, while boosted
// The fastest a player's finger moves the ball sideways, in units per frame at 100 frames/s.
inline constexpr float kSidewaysReachPerFrame = 0.2f;
// Thinnest obstacle along z that a step at kMaxSpeed cannot pass through.
inline constexpr float kMinObstacleDepth = kMaxSpeed * kFixedStep;

struct Vec3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3f&) const = default;
};

struct Box {
  Vec3f center;  // local to the tile
  Vec3f size;    // full extents
  bool operator==(const Box&) const = default;
};

// Three cubes side by side; one of the first three is knocked out at random when the tile starts.
struct CubeSet {
  std::vector<Box> cubes;  // at least three
  bool operator==(const CubeSet&) const = default;
};

// A box that slides back and forth across the road once its animation is switched on.
struct Gate {
  Box box;           // position at the start of the motion
  float toX = 0;     // the x it slides to, and back
  float period = 2;  // seconds for a full there-and-back
  bool operator==(const Gate&) const = default;
};

// Where a gate's centre is after it has slid for `seconds`: at constant speed out to toX and
// back, starting from box.center.x. The scene animates gates with this, and the passability
// check assumes exactly this motion.
inline float GateCenterX(const Gate& gate, double seconds) {
  if (seconds <= 0 || gate.period <= 0) return gate.box.center.x;
  const double half = gate.period / 2.0;
  const double intoPeriod = std::fmod(seconds, static_cast<double>(gate.period));
  const double outward = intoPeriod < half ? intoPeriod / half : 2.0 - intoPeriod / half;
  return static_cast<float>(gate.box.center.x + (gate.toX - gate.box.center.x) * outward);
}

struct TileLayout {
  std::string name;
  Box road;                         // the road surface
  std::vector<Box> obstacles;       // tagged "Enemy"
  std::vector<CubeSet> cubeSets;    // each cube tagged "Enemy"
  std::vector<Gate> gates;          // tagged "Enemy", kinematic
  std::vector<Vec3f> diamonds;      // tagged "Diamonds"
  std::vector<Vec3f> powerUpSpots;  // each holds the three pickups, hidden until drawn
  bool operator==(const TileLayout&) const = default;
};

struct TileSet {
  std::vector<TileLayout> layouts;  // index 0 is the easy opener
  bool operator==(const TileSet&) const = default;
};

}  // namespace tw::content
