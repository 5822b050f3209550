// Conversions between the API's point and vector types and the kernel's, for the facades.
#pragma once

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/Vec3.h"

namespace host {

// Cartesian coordinates of a homogeneous point (w = 0 is taken as 1 so nothing divides by 0).
inline Vec3d toVec3d(const MPoint& p) {
  if (p.w == 1.0 || p.w == 0.0) return {p.x, p.y, p.z};
  const double inv = 1.0 / p.w;
  return {p.x * inv, p.y * inv, p.z * inv};
}
inline Vec3d toVec3d(const MFloatPoint& p) { return toVec3d(MPoint(p.x, p.y, p.z, p.w)); }
inline Vec3d toVec3d(const MVector& v) { return {v.x, v.y, v.z}; }
inline Vec3d toVec3d(const MFloatVector& v) { return {v.x, v.y, v.z}; }
inline MPoint toMPoint(const Vec3d& p) { return MPoint(p.x, p.y, p.z); }
inline MPoint toMPoint(const Vec3f& p) { return MPoint(p.x, p.y, p.z); }
inline MVector toMVector(const Vec3d& v) { return MVector(v.x, v.y, v.z); }
inline MVector toMVector(const Vec3f& v) { return MVector(v.x, v.y, v.z); }
inline bool finite(const Vec3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
// Whether p survives storage in single precision (finite, and within float range).
inline bool storable(const Vec3d& p) { return finite(p) && finite(Vec3d(p.toFloat())); }

// Row-vector transforms: a point p maps to p × M, a direction ignores the translation row.
inline Vec3d transformPoint(const Vec3d& p, const MMatrix& m) {
  return toVec3d(MPoint(p.x, p.y, p.z) * m);
}
inline Vec3d transformVector(const Vec3d& v, const MMatrix& m) {
  return toVec3d(MVector(v.x, v.y, v.z) * m);
}

// Writes every point of an API array (mapped to object space by toObject when given) into the
// mesh in one pass, a block at a time, so no full-size copy is made. When a point is not
// finite (or beyond float range) the points written so far are put back, so nothing changes,
// and its index is returned; otherwise -1. `moved` receives the number of moved vertices.
template <class PointArray>
long writePoints(Mesh& mesh, const PointArray& points, const MMatrix* toObject,
                 std::size_t& moved) {
  // Blocks are the mesh's position chunks, so an unchanged block is one comparison of memory.
  static_assert(Mesh::PointStore::kChunkSize == 256);
  moved = 0;
  std::vector<std::pair<unsigned, Vec3f>> previous;  // positions overwritten so far
  Vec3f block[256];
  const Mesh::PointStore& store = mesh.positionStore();
  for (unsigned begin = 0; begin < points.length(); begin += 256) {
    const unsigned n = std::min(256u, points.length() - begin);
    for (unsigned k = 0; k < n; ++k) {
      Vec3d p = toVec3d(points[begin + k]);
      if (toObject) p = transformPoint(p, *toObject);
      if (!storable(p)) {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
          mesh.setPosition(int(it->first), it->second);
        moved = 0;
        return long(begin + k);
      }
      block[k] = p.toFloat();
    }
    const std::size_t c = begin / 256;
    const Vec3f* old = store.chunkData(c);
    if (store.chunkLength(c) == n && std::memcmp(old, block, n * sizeof(Vec3f)) == 0) continue;
    for (unsigned k = 0; k < n; ++k)
      if (std::memcmp(&old[k], &block[k], sizeof(Vec3f)) != 0)
        previous.emplace_back(begin + k, old[k]);
    moved += mesh.setPositions(begin, {block, n});
  }
  return -1;
}

}  // namespace host
