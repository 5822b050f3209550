// A point carried by a matrix, inline, giving exactly what the host's MPoint × MMatrix gives
// (the same products summed in the same order), for loops that move many vertices.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

inline MPoint pointTimesMatrix(const MPoint& p, const MMatrix& m) {
  const auto& a = m.matrix;
  return {p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + p.w * a[3][0],
          p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + p.w * a[3][1],
          p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2] + p.w * a[3][2],
          p.x * a[0][3] + p.y * a[1][3] + p.z * a[2][3] + p.w * a[3][3]};
}
