// MPoint: homogeneous double points.
#include <maya/MFloatPoint.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <cassert>
#include <cmath>

// Holds points as x, y, z and weight w in double. Adding a vector, subtracting and measuring
// distance go through a copy with w divided out, so operands of different weight can be mixed;
// multiplying by a matrix keeps w as computed. cartesianize, rationalize and homogenize change the
// object in place and return it for chaining.
const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

namespace {

MPoint cartesian(const MPoint& p) {
  MPoint c(p);
  return c.cartesianize();
}

}  // namespace

MPoint::MPoint(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z), w(p.w) {}

double& MPoint::operator[](unsigned int i) {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

double MPoint::operator[](unsigned int i) const {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

MStatus MPoint::get(double d[4]) const {
  d[0] = x;
  d[1] = y;
  d[2] = z;
  d[3] = w;
  return MStatus();
}

MStatus MPoint::get(float f[4]) const {
  f[0] = static_cast<float>(x);
  f[1] = static_cast<float>(y);
  f[2] = static_cast<float>(z);
  f[3] = static_cast<float>(w);
  return MStatus();
}

// The result has w = 1 even when this point had w = 0, whose x, y, z are used undivided.
MPoint MPoint::operator+(const MVector& v) const {
  const MPoint c = cartesian(*this);
  return {c.x + v.x, c.y + v.y, c.z + v.z, 1.0};
}

MPoint MPoint::operator-(const MVector& v) const {
  const MPoint c = cartesian(*this);
  return {c.x - v.x, c.y - v.y, c.z - v.z, 1.0};
}

MPoint& MPoint::operator+=(const MVector& v) { return *this = *this + v; }

MPoint& MPoint::operator-=(const MVector& v) { return *this = *this - v; }

// With weights removed, (2, 0, 0, 2) - (1, 0, 0, 1) is the zero vector.
MVector MPoint::operator-(const MPoint& other) const {
  const MPoint a = cartesian(*this), b = cartesian(other);
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// No division by w follows; an affine matrix, with last column 0, 0, 0, 1, leaves w unchanged.
MPoint MPoint::operator*(const MMatrix& m) const {
  const auto& a = m.matrix;
  return {x * a[0][0] + y * a[1][0] + z * a[2][0] + w * a[3][0],
          x * a[0][1] + y * a[1][1] + z * a[2][1] + w * a[3][1],
          x * a[0][2] + y * a[1][2] + z * a[2][2] + w * a[3][2],
          x * a[0][3] + y * a[1][3] + z * a[2][3] + w * a[3][3]};
}

MPoint& MPoint::operator*=(const MMatrix& m) { return *this = *this * m; }

bool MPoint::isEquivalent(const MPoint& o, double tolerance) const {
  return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance && std::fabs(w - o.w) <= tolerance;
}

MPoint& MPoint::cartesianize() {
  if (w != 0.0 && w != 1.0) {
    x /= w;
    y /= w;
    z /= w;
    w = 1.0;
  }
  return *this;
}

// Leaves w in place, so repeated calls add up: with w = 2 a second call halves x, y, z again.
MPoint& MPoint::rationalize() {
  if (w != 0.0 && w != 1.0) {
    x /= w;
    y /= w;
    z /= w;
  }
  return *this;
}

// Undoes rationalize for a non-zero w; with w = 0 it clears finite x, y, z.
MPoint& MPoint::homogenize() {
  x *= w;
  y *= w;
  z *= w;
  return *this;
}

double MPoint::distanceTo(const MPoint& other) const { return (*this - other).length(); }

std::ostream& operator<<(std::ostream& os, const MPoint& p) {
  return os << '[' << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ']';
}
