// The mesh shapes: every triangle wound the same way, so the renderer can cull back faces
// without a face of any shape going missing.
#include "platform/desktop/meshes.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::desktop {
namespace {

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Shape {
  MeshKind kind;
  const char* name;
};

class MeshWindingTest : public ::testing::TestWithParam<Shape> {};

// Closed shapes around the origin: each triangle, seen from outside, runs counter-clockwise
// (its winding normal points away from the centre) and its vertex normals agree.
TEST_P(MeshWindingTest, EveryTriangleRunsCounterClockwiseSeenFromOutside) {
  MeshData mesh = BuildMesh(GetParam().kind);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  int faces = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const MeshVertex& a = mesh.vertices[mesh.indices[i]];
    const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
    Vec3 winding = Cross(b.position - a.position, c.position - a.position);
    if (winding.Length() < 1e-7f) continue;  // the sphere's poles hold zero-area slivers
    ++faces;
    Vec3 centroid = (a.position + b.position + c.position) * (1.0f / 3);
    EXPECT_GT(Dot(winding, centroid), 0) << "triangle " << i / 3 << " is wound inwards";
    for (const MeshVertex* v : {&a, &b, &c})
      EXPECT_GT(Dot(winding, v->normal), 0) << "triangle " << i / 3 << ": normal against winding";
  }
  EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(ClosedShapes, MeshWindingTest,
                         ::testing::Values(Shape{MeshKind::Box, "Box"},
                                           Shape{MeshKind::Sphere, "Sphere"},
                                           Shape{MeshKind::Diamond, "Diamond"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneWindingTest, ThePlaneFacesUp) {
  MeshData mesh = BuildMesh(MeshKind::Plane);
  ASSERT_EQ(mesh.indices.size(), 6u);
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const Vec3& a = mesh.vertices[mesh.indices[i]].position;
    const Vec3& b = mesh.vertices[mesh.indices[i + 1]].position;
    const Vec3& c = mesh.vertices[mesh.indices[i + 2]].position;
    EXPECT_GT(Cross(b - a, c - a).y, 0) << "triangle " << i / 3;
  }
}

}  // namespace
}  // namespace tw::desktop
