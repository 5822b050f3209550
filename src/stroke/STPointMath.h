// Point arithmetic of the dab's inner loop, inline, giving exactly what the host's MPoint
// operations give (they make points Cartesian first; for w = 1 that changes nothing).
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>

// b → a between Cartesian positions (MPoint::operator-).
inline MVector pointDifference(const MPoint& a, const MPoint& b) {
  if (a.w == 1.0 && b.w == 1.0) return {a.x - b.x, a.y - b.y, a.z - b.z};
  return a - b;
}

// MPoint::distanceTo.
inline double pointDistance(const MPoint& a, const MPoint& b) {
  if (a.w == 1.0 && b.w == 1.0) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
  }
  return a.distanceTo(b);
}

// The point's Cartesian position as a vector (MVector(const MPoint&)).
inline MVector pointAsVector(const MPoint& p) {
  if (p.w == 1.0) return {p.x, p.y, p.z};
  return MVector(p);
}

// p + v (MPoint::operator+(MVector)).
inline MPoint pointOffset(const MPoint& p, const MVector& v) {
  if (p.w == 1.0) return {p.x + v.x, p.y + v.y, p.z + v.z, 1.0};
  return p + v;
}
