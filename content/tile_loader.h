#pragma once
// Reading and writing content/tiles.json, the hand-made tile layouts.
//
// The file is one object with a single field, "layouts": a non-empty array of layouts. A vector
// is an array of three numbers [x, y, z]; a box is {"center": [x, y, z], "size": [x, y, z]}.
//
//   {"layouts": [{
//     "name": "opener",
//     "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
//     "obstacles": [{"center": [-2.5, 0.75, 20], "size": [2, 1.5, 1.5]}],
//     "cubeSets": [{"cubes": [box, box, box]}],
//     "gates": [{"box": box, "toX": 2.5, "period": 2}],
//     "diamonds": [[0, 0.5, 10]],
//     "powerUpSpots": [[0, 0.5, 30]]
//   }]}
//
// "name" and "road" are required; the lists may be left out when empty. Every box must lie
// within the road's width and the tile's length, and everything that can crash the ball must be
// at least kMinObstacleDepth deep so that no fixed step jumps over it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/tile_layout.h"

namespace tw::content {

// Bad content: the message names the file, the layout and the field, e.g.
// `content/tiles.json: layout 3 "gates": gates[1].period: expected a number`.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits that keep a hostile file from taking the machine's memory and time: the shipped file
// is a few kilobytes with a few dozen objects per layout.
inline constexpr std::uintmax_t kMaxContentFileBytes = 1 << 20;
inline constexpr std::size_t kMaxLayouts = 500;
inline constexpr std::size_t kMaxObjectsPerLayout = 1000;  // boxes, cubes, gates and points

// Reads a regular file of at most kMaxContentFileBytes (a device or a pipe is refused).
TileSet LoadTileSet(const std::filesystem::path& file);
// `fileName` is only used in error messages.
TileSet ParseTileSet(const std::string& json, const std::string& fileName);
// JSON that ParseTileSet reads back to an equal TileSet.
std::string SaveTileSet(const TileSet& tiles);

// tiles.json in $TARNWICK_CONTENT_DIR when that is set, else in the source tree's content/.
std::filesystem::path DefaultTilesFile();

}  // namespace tw::content
