// Conversions between the scene's stored matrices (16 doubles, row major) and MMatrix.
#pragma once

#include <maya/MMatrix.h>

#include "scene/Attribute.h"

namespace host {

inline MMatrix toMMatrix(const Matrix16& m) {
  MMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.matrix[r][c] = m[r * 4 + c];
  return out;
}

inline Matrix16 fromMMatrix(const MMatrix& m) {
  Matrix16 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.matrix[r][c];
  return out;
}

}  // namespace host
