#pragma once
// Layouts made to be hard for the passability proof: cube sets and gates that overlap along the
// road, at the loader's size limits. Shared by the proof's tests and its benchmark.
#include <string>
#include <vector>

#include "content/tile_layout.h"
#include "content/tile_loader.h"

namespace tw::content::testing {

inline Box Block(float left, float right, float z, float depth = 1.5f) {
  return {{(left + right) / 2, 0.75f, z}, {right - left, 1.5f, depth}};
}

inline TileLayout EmptyLayout(const std::string& name) {
  TileLayout layout;
  layout.name = name;
  layout.road = {{0, -0.5f, 30}, {10, 1, 60}};
  return layout;
}

// The longest stretch of road the objects are spread over, far enough from the tile's start for
// every entry to steer clear and from its end for the boxes to stay on the tile.
inline constexpr float kMaxSpread = 40;

// Where the i-th of `count` objects spread evenly over `length` of road goes.
inline float SpreadZ(int i, int count, float length) {
  constexpr float kFirstZ = 16;
  return count < 2 ? kFirstZ
                   : kFirstZ + length * static_cast<float>(i) / static_cast<float>(count - 1);
}

// `count` cube sets of three small cubes over `length` of road, each a little further along and
// to the right than the one before: with less than their depth (1.2) between them, each
// overlaps the next along the road, and a length of 0 stacks them all.
inline TileLayout OverlappingCubeSets(int count, float length) {
  TileLayout layout = EmptyLayout(std::to_string(count) + " cube sets");
  for (int i = 0; i < count; ++i) {
    CubeSet set;
    const float z = SpreadZ(i, count, length);
    for (float x : {-3.0f, 0.0f, 3.0f})
      set.cubes.push_back({{x + 0.05f * static_cast<float>(i % 10), 0.4f, z}, {0.4f, 0.8f, 1.2f}});
    layout.cubeSets.push_back(set);
  }
  return layout;
}

// `count` gates sliding across the middle of the road, leaving a lane on either side, spread
// over `length` of it, with slightly different periods so that no two move alike.
inline TileLayout OverlappingGates(int count, float length) {
  TileLayout layout = EmptyLayout(std::to_string(count) + " gates");
  for (int i = 0; i < count; ++i) {
    Gate gate;
    gate.box = Block(-2.5f, -1.5f, SpreadZ(i, count, length), 1.2f);
    gate.toX = 2;
    gate.period = 2 + 0.1f * static_cast<float>(i % 10);
    layout.gates.push_back(gate);
  }
  return layout;
}

// Both at once, filling a layout's kMaxObjectsPerLayout objects.
inline TileLayout CubeSetsAndGates(float length) {
  TileLayout layout = OverlappingCubeSets(200, length);
  const TileLayout gates = OverlappingGates(400, length);
  layout.gates = gates.gates;
  layout.name = "cube sets and gates";
  return layout;
}

// A file at the loader's limits: kMaxLayouts copies of the layout, told apart by name.
inline TileSet FileOf(const TileLayout& layout) {
  TileSet tiles;
  for (std::size_t i = 0; i < kMaxLayouts; ++i) {
    tiles.layouts.push_back(layout);
    tiles.layouts.back().name += " #" + std::to_string(i);
  }
  return tiles;
}

}  // namespace tw::content::testing
