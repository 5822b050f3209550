// MFloatPoint: homogeneous float points.
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MPoint.h>

#include <cassert>
#include <cmath>

// Points carry x, y, z and a weight w, and the place they stand for is x/w, y/w, z/w unless w is 0
// or 1. Offsets, differences and distances first bring copies to w = 1 through cartesianize, while
// matrix products and isEquivalent work on the four raw components. Compound operators delegate to
// the binary ones.
const MFloatPoint MFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);

namespace {

// Works on a copy so that the const operands of the arithmetic stay unchanged.
MFloatPoint cartesian(const MFloatPoint& p) {
  MFloatPoint c(p);
  return c.cartesianize();
}

}  // namespace

MFloatPoint::MFloatPoint(const MPoint& p)
    : x(static_cast<float>(p.x)),
      y(static_cast<float>(p.y)),
      z(static_cast<float>(p.z)),
      w(static_cast<float>(p.w)) {}

float& MFloatPoint::operator[](unsigned int i) {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

float MFloatPoint::operator[](unsigned int i) const {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

MStatus MFloatPoint::get(float f[4]) const {
  f[0] = x;
  f[1] = y;
  f[2] = z;
  f[3] = w;
  return MStatus();
}

MStatus MFloatPoint::get(double d[4]) const {
  d[0] = x;
  d[1] = y;
  d[2] = z;
  d[3] = w;
  return MStatus();
}

MStatus MFloatPoint::setCast(const MPoint& p) {
  *this = MFloatPoint(p);
  return MStatus();
}

// A point with w = 0 contributes its x, y, z undivided, and the result still gets w = 1.
MFloatPoint MFloatPoint::operator+(const MFloatVector& v) const {
  const MFloatPoint c = cartesian(*this);
  return {c.x + v.x, c.y + v.y, c.z + v.z, 1.0f};
}

MFloatPoint MFloatPoint::operator-(const MFloatVector& v) const {
  const MFloatPoint c = cartesian(*this);
  return {c.x - v.x, c.y - v.y, c.z - v.z, 1.0f};
}

MFloatPoint& MFloatPoint::operator+=(const MFloatVector& v) { return *this = *this + v; }

MFloatPoint& MFloatPoint::operator-=(const MFloatVector& v) { return *this = *this - v; }

MFloatVector MFloatPoint::operator-(const MFloatPoint& other) const {
  const MFloatPoint a = cartesian(*this), b = cartesian(other);
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Row 3 adds the translation scaled by w. The resulting w is not divided out, so a projective
// matrix needs cartesianize afterwards.
MFloatPoint MFloatPoint::operator*(const MFloatMatrix& m) const {
  const auto& a = m.matrix;
  return {x * a[0][0] + y * a[1][0] + z * a[2][0] + w * a[3][0],
          x * a[0][1] + y * a[1][1] + z * a[2][1] + w * a[3][1],
          x * a[0][2] + y * a[1][2] + z * a[2][2] + w * a[3][2],
          x * a[0][3] + y * a[1][3] + z * a[2][3] + w * a[3][3]};
}

MFloatPoint& MFloatPoint::operator*=(const MFloatMatrix& m) { return *this = *this * m; }

// Compares stored components, so at a small tolerance (2, 0, 0, 2) and (1, 0, 0, 1) differ
// although they mark the same place.
bool MFloatPoint::isEquivalent(const MFloatPoint& o, float tolerance) const {
  return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance && std::fabs(w - o.w) <= tolerance;
}

MFloatPoint& MFloatPoint::cartesianize() {
  // A zero w cannot be divided by, and w = 1 needs no work.
  if (w != 0.0f && w != 1.0f) {
    x /= w;
    y /= w;
    z /= w;
    w = 1.0f;
  }
  return *this;
}

// Divides like cartesianize but keeps w: (2, 4, 6, 2) becomes (1, 2, 3, 2), which homogenize turns
// back.
MFloatPoint& MFloatPoint::rationalize() {
  if (w != 0.0f && w != 1.0f) {
    x /= w;
    y /= w;
    z /= w;
  }
  return *this;
}

MFloatPoint& MFloatPoint::homogenize() {
  x *= w;
  y *= w;
  z *= w;
  return *this;
}

float MFloatPoint::distanceTo(const MFloatPoint& other) const { return (*this - other).length(); }

std::ostream& operator<<(std::ostream& os, const MFloatPoint& p) {
  return os << '[' << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ']';
}
