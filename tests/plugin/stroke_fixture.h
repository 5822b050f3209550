// Shared pieces of the stroke-engine tests: mesh records filled directly (no host mesh), the
// usual ramps, and dabs built from a settings record.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <vector>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "stroke/STDab.h"
#include "stroke/STRampCurve.h"

namespace stroke_test {

// A ramp falling linearly from 1 at position 0 to 0 at position 1.
inline STRampCurve fallingRamp() {
  return STRampCurve(
      {{0, 0.0f, 1.0f, MRampAttribute::kLinear}, {1, 1.0f, 0.0f, MRampAttribute::kLinear}});
}
// A ramp at 1 everywhere.
inline STRampCurve flatRamp() { return STRampCurve({{0, 0.0f, 1.0f, MRampAttribute::kLinear}}); }

// A record whose object positions are `object`, placed by `matrix`, with the given neighbour
// lists, everything else as a fresh update leaves it.
inline STPSMeshData recordOf(const std::vector<MPoint>& object,
                             const std::vector<std::vector<int>>& neighbours,
                             const MMatrix& matrix = MMatrix::identity) {
  STPSMeshData r;
  const std::size_t n = object.size();
  r.inclusiveMatrix = matrix;
  r.inclusiveMatrixInverse = matrix.inverse();
  for (const MPoint& p : object) r.points.append(p);
  r.numVertices = int(n);
  r.convertPointsToWorldSpace();
  r.accumulation.assign(n);
  r.touched.assign(n);
  r.maskBits.assign(n, false);
  r.maskWeights.assign(n, 1.0);
  r.vertices.assign(n);
  r.vertexDisplacements.assign(n);
  std::vector<std::vector<int>> lists = neighbours;
  lists.resize(n);
  r.connectedVertices.assign(lists);
  return r;
}

// A grid of (cols + 1) x (rows + 1) vertices in the XZ plane at height y, one unit apart, with
// its edge neighbours.
inline STPSMeshData gridRecord(int cols, int rows, const MMatrix& matrix = MMatrix::identity) {
  std::vector<MPoint> pts;
  std::vector<std::vector<int>> nb;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      pts.emplace_back(double(c), 0.0, double(r));
      std::vector<int> mine;
      const int v = r * (cols + 1) + c;
      if (c > 0) mine.push_back(v - 1);
      if (c < cols) mine.push_back(v + 1);
      if (r > 0) mine.push_back(v - cols - 1);
      if (r < rows) mine.push_back(v + cols + 1);
      nb.push_back(mine);
    }
  return recordOf(pts, nb, matrix);
}

// A dab of the settings with one centre per given point, all with the same normal.
inline STDab dabAt(const STPSCtxData& s, const std::vector<MPoint>& centres, const MVector& normal,
                   const MMatrix& inverse = MMatrix::identity) {
  MPointArray c, prev;
  MVectorArray n;
  for (const MPoint& p : centres) {
    c.append(p);
    n.append(normal);
  }
  prev = c;
  STDab dab = makeDab(s, c, n, prev, inverse);
  dab.falloff = fallingRamp();
  return dab;
}

}  // namespace stroke_test
