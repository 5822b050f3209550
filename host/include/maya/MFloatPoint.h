// MFloatPoint: a homogeneous point of floats (x, y, z, w), like MPoint.
#pragma once

#include <maya/MFloatVector.h>
#include <maya/MStatus.h>

#include <ostream>

// Stores a position as four floats, with w defaulting to 1, and moves it by vectors or transforms
// it by a matrix. Subtracting two points gives a vector, while adding or subtracting a vector
// gives a point. Scaling by a number touches x, y and z only.
class MPoint;
class MFloatMatrix;

class MFloatPoint {
 public:
  MFloatPoint() = default;
  // Two components are enough: MFloatPoint(2, 3) becomes (2, 3, 0, 1).
  MFloatPoint(float x, float y, float z = 0.0f, float w = 1.0f) : x(x), y(y), z(z), w(w) {}
  MFloatPoint(const float f[4]) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  MFloatPoint(const double d[4])
      : x(static_cast<float>(d[0])),
        y(static_cast<float>(d[1])),
        z(static_cast<float>(d[2])),
        w(static_cast<float>(d[3])) {}
  // Not explicit, so a vector passed where a point is expected converts silently and gets w = 1.
  MFloatPoint(const MFloatVector& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
  // Rounds the components of a double point to float.
  explicit MFloatPoint(const MPoint& p);

  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  float& operator[](unsigned int i);
  float operator[](unsigned int i) const;
  float& operator()(unsigned int i) { return (*this)[i]; }
  float operator()(unsigned int i) const { return (*this)[i]; }
  MStatus get(float f[4]) const;
  MStatus get(double d[4]) const;
  // Takes the double point's components, rounded to float.
  MStatus setCast(const MPoint& p);

  MFloatPoint operator+(const MFloatVector& v) const;
  MFloatPoint operator-(const MFloatVector& v) const;
  MFloatPoint& operator+=(const MFloatVector& v);
  MFloatPoint& operator-=(const MFloatVector& v);
  MFloatVector operator-(const MFloatPoint& other) const;
  // Keeping w makes the scale visible in the Cartesian position: (2, 4, 6, 1) * 0.5 gives (1, 2,
  // 3, 1). Scaling w too would cancel it out.
  MFloatPoint operator*(float s) const { return {x * s, y * s, z * s, w}; }
  MFloatPoint operator/(float s) const { return {x / s, y / s, z / s, w}; }
  MFloatPoint operator*(const MFloatMatrix& m) const;
  MFloatPoint& operator*=(const MFloatMatrix& m);

  // Exact and component by component, w included: (1, 2, 3, 1) and (2, 4, 6, 2) differ here
  // although they name the same Cartesian position.
  bool operator==(const MFloatPoint& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }
  bool operator!=(const MFloatPoint& o) const { return !(*this == o); }
  bool isEquivalent(const MFloatPoint& o, float tolerance = 1.0e-5f) const;

  MFloatPoint& cartesianize();
  MFloatPoint& rationalize();
  MFloatPoint& homogenize();
  float distanceTo(const MFloatPoint& other) const;

  static const MFloatPoint origin;
};

std::ostream& operator<<(std::ostream& os, const MFloatPoint& p);
