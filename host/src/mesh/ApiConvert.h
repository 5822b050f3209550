// Conversions between the API's point and vector types and the kernel's, for the facades.
#pragma once

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>

#include "mesh/Vec3.h"

namespace host {

// Cartesian coordinates of a homogeneous point (w = 0 is taken as 1 so nothing divides by 0).
inline Vec3d toVec3d(const MPoint& p) {
  const double w = (p.w == 0.0 || p.w == 1.0) ? 1.0 : p.w;
  return {p.x / w, p.y / w, p.z / w};
}
inline Vec3d toVec3d(const MFloatPoint& p) { return toVec3d(MPoint(p.x, p.y, p.z, p.w)); }
inline Vec3d toVec3d(const MVector& v) { return {v.x, v.y, v.z}; }
inline Vec3d toVec3d(const MFloatVector& v) { return {v.x, v.y, v.z}; }
inline MPoint toMPoint(const Vec3d& p) { return MPoint(p.x, p.y, p.z); }
inline MPoint toMPoint(const Vec3f& p) { return MPoint(p.x, p.y, p.z); }
inline MVector toMVector(const Vec3d& v) { return MVector(v.x, v.y, v.z); }
inline MVector toMVector(const Vec3f& v) { return MVector(v.x, v.y, v.z); }
inline bool finite(const Vec3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Row-vector transforms: a point p maps to p × M, a direction ignores the translation row.
inline Vec3d transformPoint(const Vec3d& p, const MMatrix& m) {
  return toVec3d(MPoint(p.x, p.y, p.z) * m);
}
inline Vec3d transformVector(const Vec3d& v, const MMatrix& m) {
  return toVec3d(MVector(v.x, v.y, v.z) * m);
}

}  // namespace host
