// MFloatVector: float vector operations and row-vector transforms.
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MVector.h>

#include <cassert>
#include <cmath>

// Vectors are directions without a weight, so matrix products use the upper 3×3 and ignore
// translation. Length and normalisation stay in float, while angle and isParallel widen to
// MVector. normal copies and calls normalize, and transformAsNormal chains the matrix inverse, its
// transpose, the product and normal.
const MFloatVector MFloatVector::zero(0.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::one(1.0f, 1.0f, 1.0f);
const MFloatVector MFloatVector::xAxis(1.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::yAxis(0.0f, 1.0f, 0.0f);
const MFloatVector MFloatVector::zAxis(0.0f, 0.0f, 1.0f);
const MFloatVector MFloatVector::xNegAxis(-1.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::yNegAxis(0.0f, -1.0f, 0.0f);
const MFloatVector MFloatVector::zNegAxis(0.0f, 0.0f, -1.0f);

MFloatVector::MFloatVector(const MVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

// Follows the cartesianize rule: a w of 0 or 1 leaves x, y, z as they are, otherwise (2, 4, 6, 2)
// gives (1, 2, 3).
MFloatVector::MFloatVector(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z) {
  if (p.w != 1.0f && p.w != 0.0f) {
    x /= p.w;
    y /= p.w;
    z /= p.w;
  }
}

float& MFloatVector::operator[](unsigned int i) {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

float MFloatVector::operator[](unsigned int i) const {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

MStatus MFloatVector::get(float f[3]) const {
  f[0] = x;
  f[1] = y;
  f[2] = z;
  return MStatus();
}

MFloatVector MFloatVector::operator*(const MFloatMatrix& m) const {
  const auto& a = m.matrix;
  return {x * a[0][0] + y * a[1][0] + z * a[2][0], x * a[0][1] + y * a[1][1] + z * a[2][1],
          x * a[0][2] + y * a[1][2] + z * a[2][2]};
}

MFloatVector& MFloatVector::operator*=(const MFloatMatrix& m) { return *this = *this * m; }

bool MFloatVector::isEquivalent(const MFloatVector& o, float tolerance) const {
  return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance;
}

bool MFloatVector::isParallel(const MFloatVector& o, float tolerance) const {
  return MVector(*this).isParallel(MVector(o), tolerance);
}

float MFloatVector::length() const { return std::sqrt(x * x + y * y + z * z); }

MFloatVector MFloatVector::normal() const {
  MFloatVector v(*this);
  v.normalize();
  return v;
}

MStatus MFloatVector::normalize() {
  const float len = length();
  // A zero vector is left at zero to avoid dividing by zero, and success is still returned.
  if (len > 0.0f) *this /= len;
  return MStatus();
}

double MFloatVector::angle(const MFloatVector& o) const { return MVector(*this).angle(MVector(o)); }

// The inverse transpose keeps a normal perpendicular under uneven scale: with x scaled by 2, (1,
// 1, 0) becomes (0.5, 1, 0) before normalising. A singular matrix inverts to identity, so the
// vector is then just normalised.
MFloatVector MFloatVector::transformAsNormal(const MFloatMatrix& m) const {
  return (*this * m.inverse().transpose()).normal();
}

std::ostream& operator<<(std::ostream& os, const MFloatVector& v) {
  return os << '[' << v.x << ", " << v.y << ", " << v.z << ']';
}
