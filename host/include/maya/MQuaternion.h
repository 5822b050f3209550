// MQuaternion: a rotation as a unit quaternion (x, y, z, w). Products compose like matrices for
// row vectors: (a * b).asMatrix() == a.asMatrix() * b.asMatrix(), so a is applied first.
#pragma once

#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <ostream>

class MMatrix;
class MEulerRotation;

class MQuaternion {
 public:
  // No rotation.
  MQuaternion() = default;
  MQuaternion(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}
  MQuaternion(const double q[4]) : x(q[0]), y(q[1]), z(q[2]), w(q[3]) {}
  // The shortest rotation taking direction a to direction b.
  MQuaternion(const MVector& a, const MVector& b);
  // Like above, scaled: factor 0 is no rotation, 1 the whole turn.
  MQuaternion(const MVector& a, const MVector& b, double factor);
  // angle radians about the axis (right-handed).
  MQuaternion(double angle, const MVector& axis);

  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

  double& operator[](unsigned int i);
  double operator[](unsigned int i) const;
  MStatus get(double q[4]) const;

  MMatrix asMatrix() const;
  MEulerRotation asEulerRotation() const;
  // Takes the rotation part of a matrix (its upper 3×3, scale removed).
  MQuaternion& operator=(const MMatrix& m);
  MQuaternion& operator=(const MEulerRotation& e);

  MQuaternion& setAxisAngle(const MVector& axis, double angle);
  // False for no rotation (axis then +X, angle 0).
  bool getAxisAngle(MVector& axis, double& angle) const;
  MQuaternion& setToXAxis(double angle);
  MQuaternion& setToYAxis(double angle);
  MQuaternion& setToZAxis(double angle);

  MQuaternion operator*(const MQuaternion& o) const;
  MQuaternion& operator*=(const MQuaternion& o);
  MQuaternion operator+(const MQuaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  MQuaternion operator-(const MQuaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  MQuaternion operator-() const { return {-x, -y, -z, -w}; }
  MQuaternion scaleIt(double s) const { return {x * s, y * s, z * s, w * s}; }

  bool operator==(const MQuaternion& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }
  bool operator!=(const MQuaternion& o) const { return !(*this == o); }
  // Same rotation within tolerance (q and -q are the same rotation).
  bool isEquivalent(const MQuaternion& o, double tolerance = 1.0e-10) const;

  MQuaternion normal() const;
  MQuaternion& normalizeIt();
  MQuaternion conjugate() const { return {-x, -y, -z, w}; }
  MQuaternion& conjugateIt();
  MQuaternion inverse() const;
  MQuaternion& invertIt();

  static const MQuaternion identity;
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
MQuaternion slerp(const MQuaternion& a, const MQuaternion& b, double t);

std::ostream& operator<<(std::ostream& os, const MQuaternion& q);
