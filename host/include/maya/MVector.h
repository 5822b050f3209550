// MVector: a direction or offset of three doubles. Transforms use row vectors: v × M, which
// ignores the matrix's translation row.
#pragma once

#include <maya/MStatus.h>

#include <ostream>

class MFloatVector;
class MPoint;
class MMatrix;
class MQuaternion;
class MEulerRotation;

class MVector {
 public:
  enum Axis { kXaxis, kYaxis, kZaxis, kWaxis };

  MVector() = default;
  MVector(double x, double y, double z = 0.0) : x(x), y(y), z(z) {}
  MVector(const double d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
  MVector(const float f[3]) : x(f[0]), y(f[1]), z(f[2]) {}
  MVector(const MFloatVector& v);
  // The point's Cartesian position as an offset from the origin.
  MVector(const MPoint& p);

  double x = 0.0, y = 0.0, z = 0.0;

  // Components by index 0..2.
  double& operator[](unsigned int i);
  double operator[](unsigned int i) const;
  double& operator()(unsigned int i) { return (*this)[i]; }
  double operator()(unsigned int i) const { return (*this)[i]; }
  MStatus get(double d[3]) const;
  MStatus get(float f[3]) const;

  MVector operator+(const MVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  MVector operator-(const MVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  MVector operator-() const { return {-x, -y, -z}; }
  MVector& operator+=(const MVector& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  MVector& operator-=(const MVector& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  MVector operator*(double s) const { return {x * s, y * s, z * s}; }
  MVector operator/(double s) const { return {x / s, y / s, z / s}; }
  MVector& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  MVector& operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Dot product.
  double operator*(const MVector& o) const { return x * o.x + y * o.y + z * o.z; }
  // Cross product.
  MVector operator^(const MVector& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  // v × M with the upper 3×3 of the matrix.
  MVector operator*(const MMatrix& m) const;
  MVector& operator*=(const MMatrix& m);

  // Exact comparison.
  bool operator==(const MVector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const MVector& o) const { return !(*this == o); }
  // Every component within tolerance.
  bool isEquivalent(const MVector& o, double tolerance = 1.0e-10) const;
  // Same or opposite direction, within an angular tolerance (radians).
  bool isParallel(const MVector& o, double tolerance = 1.0e-10) const;

  double length() const;
  // A unit copy; the zero vector stays zero.
  MVector normal() const;
  // Makes the vector unit length; the zero vector is left as it is.
  MStatus normalize();
  // Angle to the other vector in radians, 0..pi; 0 when either is zero.
  double angle(const MVector& o) const;

  MVector rotateBy(const MQuaternion& q) const;
  MVector rotateBy(const MEulerRotation& e) const;
  // Rotated by angle radians about one coordinate axis (right-handed).
  MVector rotateBy(Axis axis, double angle) const;
  // The rotation that turns this vector into the target.
  MQuaternion rotateTo(const MVector& target) const;
  // Transforms a surface normal: × the inverse transpose of the matrix, then normalised.
  MVector transformAsNormal(const MMatrix& m) const;

  static const MVector zero;
  static const MVector one;
  static const MVector xAxis;
  static const MVector yAxis;
  static const MVector zAxis;
  static const MVector xNegAxis;
  static const MVector yNegAxis;
  static const MVector zNegAxis;
};

inline MVector operator*(double s, const MVector& v) { return v * s; }

std::ostream& operator<<(std::ostream& os, const MVector& v);
