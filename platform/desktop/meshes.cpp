#include "platform/desktop/meshes.h"

#include <cmath>
#include <utility>

#include "platform/desktop/gl_math.h"

namespace tw::desktop {
namespace {

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalized(const Vec3& v) {
  float len = v.Length();
  return len > 0 ? v * (1.0f / len) : v;
}

// A triangle with its own flat normal, pointing away from the shape's centre, and wound to
// match: seen from outside, its corners go counter-clockwise (cross(b - a, c - a) is outward),
// as on every mesh, so the back faces can be culled.
void AddFlatTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = Normalized(Cross(b - a, c - a));
  Vec3 centroid = (a + b + c) * (1.0f / 3);
  if (n.x * centroid.x + n.y * centroid.y + n.z * centroid.z < 0) {
    n = n * -1.0f;
    std::swap(b, c);
  }
  auto base = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({a, n});
  mesh.vertices.push_back({b, n});
  mesh.vertices.push_back({c, n});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

void AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  AddFlatTriangle(mesh, a, b, c);
  AddFlatTriangle(mesh, a, c, d);
}

MeshData Box() {
  MeshData mesh;
  const float h = 0.5f;
  auto corner = [h](int i) { return Vec3{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h}; };
  // Each face lists four corner indices around its edge.
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) AddQuad(mesh, corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]));
  return mesh;
}

MeshData Plane() {
  MeshData mesh;
  // Wound to face up, like a floor; its centre is on it, so no side is "away from the centre".
  AddQuad(mesh, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
  for (auto& v : mesh.vertices) v.normal = {0, 1, 0};
  return mesh;
}

MeshData Sphere() {
  const int rings = 14, segments = 24;
  MeshData mesh;
  for (int r = 0; r <= rings; ++r) {
    float theta = kPi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      float phi = 2 * kPi * s / segments;
      Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      mesh.vertices.push_back({n * 0.5f, n});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
      // Ring b is below ring a: a, a + 1, b runs counter-clockwise seen from outside.
      mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return mesh;
}

// A cut gem: a shallow crown over a deep pavilion, facetted so that it glints as it spins.
MeshData Diamond() {
  const int sides = 8;
  const float girdleY = 0.15f, tableY = 0.4f, tableRadius = 0.28f, bottomY = -0.5f;
  MeshData mesh;
  auto ring = [](int i, float radius, float y) {
    float a = 2 * kPi * i / sides;
    return Vec3{radius * std::cos(a), y, radius * std::sin(a)};
  };
  Vec3 tableCentre{0, tableY, 0}, tip{0, bottomY, 0};
  for (int i = 0; i < sides; ++i) {
    Vec3 g0 = ring(i, 0.5f, girdleY), g1 = ring(i + 1, 0.5f, girdleY);
    Vec3 t0 = ring(i, tableRadius, tableY), t1 = ring(i + 1, tableRadius, tableY);
    AddQuad(mesh, g0, g1, t1, t0);
    AddFlatTriangle(mesh, tableCentre, t0, t1);
    AddFlatTriangle(mesh, tip, g0, g1);
  }
  return mesh;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Sphere:
      return Sphere();
    case MeshKind::Box:
      return Box();
    case MeshKind::Plane:
      return Plane();
    case MeshKind::Diamond:
      return Diamond();
  }
  return Box();
}

}  // namespace tw::desktop
