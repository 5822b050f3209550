// MEulerRotation: a rotation as three angles in radians about X, Y and Z, applied in the given
// order (kXYZ: X first), i.e. matrix Rx × Ry × Rz for row vectors.
#pragma once

#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <ostream>

class MMatrix;
class MQuaternion;

class MEulerRotation {
 public:
  enum RotationOrder { kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX };

  MEulerRotation() = default;
  MEulerRotation(double x, double y, double z, RotationOrder order = kXYZ)
      : x(x), y(y), z(z), order(order) {}
  MEulerRotation(const MVector& v, RotationOrder order = kXYZ)
      : x(v.x), y(v.y), z(v.z), order(order) {}

  double x = 0.0, y = 0.0, z = 0.0;
  RotationOrder order = kXYZ;

  double& operator[](unsigned int i);
  double operator[](unsigned int i) const;

  MEulerRotation& setValue(double x, double y, double z, RotationOrder order = kXYZ);
  MVector asVector() const { return {x, y, z}; }
  MMatrix asMatrix() const;
  MQuaternion asQuaternion() const;

  // The same rotation expressed in another order.
  MEulerRotation reorder(RotationOrder newOrder) const;
  MEulerRotation& reorderIt(RotationOrder newOrder);
  // The angles of the rotation part of a matrix, in the given order.
  static MEulerRotation decompose(const MMatrix& m, RotationOrder order);

  MEulerRotation operator+(const MEulerRotation& o) const;
  MEulerRotation operator-(const MEulerRotation& o) const;
  MEulerRotation operator-() const { return {-x, -y, -z, order}; }
  MEulerRotation operator*(double s) const { return {x * s, y * s, z * s, order}; }
  // Composition: this rotation, then the other one, in this rotation's order.
  MEulerRotation operator*(const MEulerRotation& o) const;

  bool operator==(const MEulerRotation& o) const {
    return x == o.x && y == o.y && z == o.z && order == o.order;
  }
  bool operator!=(const MEulerRotation& o) const { return !(*this == o); }
  // Same angles within tolerance, same order.
  bool isEquivalent(const MEulerRotation& o, double tolerance = 1.0e-10) const;
  bool isZero(double tolerance = 1.0e-10) const;

  static const MEulerRotation identity;
};

std::ostream& operator<<(std::ostream& os, const MEulerRotation& e);
