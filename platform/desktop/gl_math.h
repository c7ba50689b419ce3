/*
 * Builds 4x4 transforms for column vectors and chains them by multiplication, so in A * B the
 * factor B acts on a point first. The builders return a new matrix by value and fill it through
 * at(row, col), which hides the storage order. Angles are in radians, except for the field of view
 * given to Perspective.
 */
#pragma once
// The few matrix operations the scene needs. Column-major, as OpenGL reads them.
#include <array>
#include <cmath>

#include "platform/engine/math.h"

namespace tw::desktop {

constexpr float kPi = 3.14159265358979f;
inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

struct Mat4 {
  // Starts as all zeros, so a builder that begins with a plain Mat4 must set each non-zero element
  // itself. Row 0, column 3 (the x translation) is m[12].
  std::array<float, 16> m{};  // m[column * 4 + row]

  static Mat4 Identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
  }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  // Takes p with w = 1, so translation applies, and ignores the bottom row: there is no divide by
  // w, which a perspective matrix would need.
  Vec3 TransformPoint(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
};

inline Mat4 Translation(const Vec3& t) {
  Mat4 r = Mat4::Identity();
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

inline Mat4 Scaling(const Vec3& s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  r.at(3, 3) = 1;
  return r;
}

inline Mat4 RotationX(float radians) {
  Mat4 r = Mat4::Identity();
  float c = std::cos(radians), s = std::sin(radians);
  r.at(1, 1) = c;
  r.at(1, 2) = -s;
  r.at(2, 1) = s;
  r.at(2, 2) = c;
  return r;
}

// A positive angle turns +z towards +x.
inline Mat4 RotationY(float radians) {
  Mat4 r = Mat4::Identity();
  float c = std::cos(radians), s = std::sin(radians);
  r.at(0, 0) = c;
  r.at(0, 2) = s;
  r.at(2, 0) = -s;
  r.at(2, 2) = c;
  return r;
}

inline Mat4 RotationZ(float radians) {
  Mat4 r = Mat4::Identity();
  float c = std::cos(radians), s = std::sin(radians);
  r.at(0, 0) = c;
  r.at(0, 1) = -s;
  r.at(1, 0) = s;
  r.at(1, 1) = c;
  return r;
}

// An OpenGL perspective projection; fovY in degrees.
inline Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(Radians(fovYDegrees) / 2);
  Mat4 r;
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // With near 1 and far 3 these two are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 /
  // 3 = 1.
  r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
  r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
  r.at(3, 2) = -1;
  return r;
}

}  // namespace tw::desktop
