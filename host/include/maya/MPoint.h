// MPoint: a homogeneous point of doubles (x, y, z, w). Transforms use row vectors: p × M, with the
// translation in the matrix's last row. Differences and distances use the Cartesian positions.
#pragma once

#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <ostream>

class MFloatPoint;
class MMatrix;

class MPoint {
 public:
  MPoint() = default;
  MPoint(double x, double y, double z = 0.0, double w = 1.0) : x(x), y(y), z(z), w(w) {}
  MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
  MPoint(const float f[4]) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  // The point at the vector's offset from the origin (w = 1).
  MPoint(const MVector& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}
  MPoint(const MFloatPoint& p);

  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

  // Components by index 0..3.
  double& operator[](unsigned int i);
  double operator[](unsigned int i) const;
  double& operator()(unsigned int i) { return (*this)[i]; }
  double operator()(unsigned int i) const { return (*this)[i]; }
  MStatus get(double d[4]) const;
  MStatus get(float f[4]) const;

  // Offsets move the Cartesian position; the result has w = 1 unless the point had w = 1 already.
  MPoint operator+(const MVector& v) const;
  MPoint operator-(const MVector& v) const;
  MPoint& operator+=(const MVector& v);
  MPoint& operator-=(const MVector& v);
  // The vector from other to this point, between Cartesian positions.
  MVector operator-(const MPoint& other) const;
  // Scales x, y and z; w is kept.
  MPoint operator*(double s) const { return {x * s, y * s, z * s, w}; }
  MPoint operator/(double s) const { return {x / s, y / s, z / s, w}; }
  MPoint& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  MPoint& operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // p × M, all four components.
  MPoint operator*(const MMatrix& m) const;
  MPoint& operator*=(const MMatrix& m);

  // Exact comparison of the four components.
  bool operator==(const MPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const MPoint& o) const { return !(*this == o); }
  // Every component within tolerance.
  bool isEquivalent(const MPoint& o, double tolerance = 1.0e-10) const;

  // (x/w, y/w, z/w, 1); unchanged when w is 0.
  MPoint& cartesianize();
  // (x/w, y/w, z/w, w); unchanged when w is 0.
  MPoint& rationalize();
  // (x·w, y·w, z·w, w).
  MPoint& homogenize();

  // Distance between the Cartesian positions.
  double distanceTo(const MPoint& other) const;

  static const MPoint origin;
};

inline MPoint operator*(double s, const MPoint& p) { return p * s; }

std::ostream& operator<<(std::ostream& os, const MPoint& p);
