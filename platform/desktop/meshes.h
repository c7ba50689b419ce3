#pragma once
// The shapes a MeshRenderer can name, as triangle lists with normals. All fit a unit cube
// centred on the origin, so a renderer's `size` scales them to world units.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/render.h"

namespace tw::desktop {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

MeshData BuildMesh(MeshKind kind);

}  // namespace tw::desktop
