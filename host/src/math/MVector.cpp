// MVector: double vector operations and row-vector transforms.
#include <maya/MEulerRotation.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MQuaternion.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cassert>
#include <cmath>

// Implements a vector of three doubles that acts as a direction, without translation. A matrix
// product takes the vector as a row on the left of the matrix, and the rotations by quaternion,
// Euler angles or axis all end in that product. The angle and parallel tests work from the cross
// product (^) instead of dividing out a cosine.
const MVector MVector::zero(0.0, 0.0, 0.0);
const MVector MVector::one(1.0, 1.0, 1.0);
const MVector MVector::xAxis(1.0, 0.0, 0.0);
const MVector MVector::yAxis(0.0, 1.0, 0.0);
const MVector MVector::zAxis(0.0, 0.0, 1.0);
const MVector MVector::xNegAxis(-1.0, 0.0, 0.0);
const MVector MVector::yNegAxis(0.0, -1.0, 0.0);
const MVector MVector::zNegAxis(0.0, 0.0, -1.0);

MVector::MVector(const MFloatVector& v) : x(v.x), y(v.y), z(v.z) {}

MVector::MVector(const MPoint& p) : x(p.x), y(p.y), z(p.z) {
  // A point (2, 4, 6) with w = 2 becomes (1, 2, 3). A w of 0 is passed over because it can't be
  // divided by.
  if (p.w != 1.0 && p.w != 0.0) {
    x /= p.w;
    y /= p.w;
    z /= p.w;
  }
}

double& MVector::operator[](unsigned int i) {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

double MVector::operator[](unsigned int i) const {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

MStatus MVector::get(double d[3]) const {
  d[0] = x;
  d[1] = y;
  d[2] = z;
  return MStatus();
}

MStatus MVector::get(float f[3]) const {
  f[0] = static_cast<float>(x);
  f[1] = static_cast<float>(y);
  f[2] = static_cast<float>(z);
  return MStatus();
}

MVector MVector::operator*(const MMatrix& m) const {
  const auto& a = m.matrix;
  // Row 3, where a row-vector matrix keeps its translation, is not read.
  return {x * a[0][0] + y * a[1][0] + z * a[2][0], x * a[0][1] + y * a[1][1] + z * a[2][1],
          x * a[0][2] + y * a[1][2] + z * a[2][2]};
}

MVector& MVector::operator*=(const MMatrix& m) { return *this = *this * m; }

bool MVector::isEquivalent(const MVector& o, double tolerance) const {
  return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance;
}

bool MVector::isParallel(const MVector& o, double tolerance) const {
  const double la = length(), lb = o.length();
  // A zero vector has no direction, so it is parallel to nothing; returning here also avoids 0/0
  // below.
  if (la == 0.0 || lb == 0.0) return false;
  // Sine of the angle between them.
  const double s = (*this ^ o).length() / (la * lb);
  // The sine is near 0 at both 0 and pi, so opposite vectors count as parallel too.
  return s <= tolerance;
}

double MVector::length() const { return std::sqrt(x * x + y * y + z * z); }

MVector MVector::normal() const {
  MVector v(*this);
  v.normalize();
  return v;
}

MStatus MVector::normalize() {
  const double len = length();
  // A zero-length vector is left unchanged, so normal() of it is zero and not NaN.
  if (len > 0.0) *this /= len;
  return MStatus();
}

double MVector::angle(const MVector& o) const {
  const double la = length(), lb = o.length();
  if (la == 0.0 || lb == 0.0) return 0.0;
  // atan2 of sine and cosine stays accurate near 0 and pi, where acos loses digits.
  return std::atan2((*this ^ o).length(), *this * o);
}

MVector MVector::rotateBy(const MQuaternion& q) const { return *this * q.asMatrix(); }

MVector MVector::rotateBy(const MEulerRotation& e) const { return *this * e.asMatrix(); }

MVector MVector::rotateBy(Axis axis, double angle) const {
  const MVector axes[3] = {xAxis, yAxis, zAxis};
  // An axis past kZaxis would index beyond axes, so the vector comes back unrotated.
  if (axis > kZaxis) return *this;
  return rotateBy(MQuaternion(angle, axes[axis]));
}

MQuaternion MVector::rotateTo(const MVector& target) const { return MQuaternion(*this, target); }

MVector MVector::transformAsNormal(const MMatrix& m) const {
  // The inverse transpose keeps a normal perpendicular to its surface under uneven scale: doubling
  // x turns (1, 1, 0) into (0.5, 1, 0) before normal() rescales it.
  return (*this * m.inverse().transpose()).normal();
}

std::ostream& operator<<(std::ostream& os, const MVector& v) {
  return os << '[' << v.x << ", " << v.y << ", " << v.z << ']';
}
