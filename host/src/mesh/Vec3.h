// Small 3-vectors for the mesh kernel: Vec3f for stored data, Vec3d for arithmetic.
#pragma once

#include <cmath>

namespace host {

// Holds mesh coordinates in single precision and does the vector arithmetic in double. Stored
// points are widened explicitly to Vec3d, combined there, and narrowed again with toFloat, which
// rounds to float precision. Box3 gathers double-precision points into bounds. Comparison is exact
// in both vector types, with no tolerance.
struct Vec3f {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3f&, const Vec3f&) = default;
};

struct Vec3d {
  double x = 0, y = 0, z = 0;

  constexpr Vec3d() = default;
  constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vec3d(const Vec3f& f) : x(f.x), y(f.y), z(f.z) {}

  constexpr Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3d operator-() const { return {-x, -y, -z}; }
  Vec3d& operator+=(const Vec3d& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  // There is no range check: an index other than 0 or 1 reads z.
  constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  friend bool operator==(const Vec3d&, const Vec3d&) = default;

  Vec3f toFloat() const { return {float(x), float(y), float(z)}; }
};

constexpr double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: x cross y gives +z, while y cross x gives -z.
constexpr Vec3d cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3d& a) { return std::sqrt(dot(a, a)); }
// The unit vector, or the zero vector when a has no length.
inline Vec3d normalized(const Vec3d& a) {
  const double l = length(a);
  // For {3, 0, 4} the length is 5 and the result {0.6, 0, 0.8}. A NaN length also fails the test
  // and gives the zero vector.
  return l > 0 ? a * (1.0 / l) : Vec3d{};
}

// Axis-aligned box; empty when min > max.
struct Box3 {
  // The inverted infinities make the first added point become both corners.
  Vec3d min{INFINITY, INFINITY, INFINITY};
  Vec3d max{-INFINITY, -INFINITY, -INFINITY};

  bool empty() const { return min.x > max.x; }
  void add(const Vec3d& p) {
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate leaves that
    // bound unchanged.
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
  }
};

}  // namespace host
