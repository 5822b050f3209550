// Vector types of the brush.
#include "stroke/STBrushVector.h"

#include <cmath>

MVector normalisedIfLong(const MVector& v) {
  const double sq = v * v;
  if (sq > 1e-20) return v / std::sqrt(sq);
  return v;
}

MVector toolVectorAtHit(int vectorType, const STHitVectors& hit) {
  switch (vectorType) {
    case 0: return MVector(1.0, 0.0, 0.0) * hit.inclusiveMatrix;
    case 1: return MVector(0.0, 1.0, 0.0) * hit.inclusiveMatrix;
    case 2: return MVector(0.0, 0.0, 1.0) * hit.inclusiveMatrix;
    case 3: return (-hit.rayDirectionObject) * hit.inclusiveMatrix;
    case 6: return hit.strokeNormal;
    case 7: return MVector(0.0, 0.0, 0.0);
    default: return hit.faceNormal;
  }
}

STVertexVector vertexVector(int vectorType, const STCentreVectors& c, const MVector& n,
                            float falloff) {
  switch (vectorType) {
    case 5: return {n, c.centreNormal};
    case 7: return {c.centreNormal, c.movement};
    case 8: {
      MVector u = (c.centreNormal + n) / 2.0;
      return {u, u};
    }
    case 9: {
      const double f = falloff;
      MVector u = normalisedIfLong(c.centreNormal * f + n * (1.0 - f));
      return {u, u};
    }
    case 10: return {c.averagedNormal, c.averagedNormal};
    default: return {c.centreNormal, c.centreNormal};
  }
}

bool hoverVector(int vectorType, const STHitVectors& hit, const STCentreVectors& c,
                 bool directionsKnown, const MVector& directionAverage, MVector& drawn) {
  switch (vectorType) {
    case 0:
    case 1:
    case 2: drawn = toolVectorAtHit(vectorType, hit); return true;
    case 3: drawn = MVector(0.0, 0.0, 0.0); return true;
    case 7:
      if (!directionsKnown) return false;
      drawn = directionAverage;
      return true;
    case 10: drawn = c.averagedNormal; return true;
    default: drawn = c.centreNormal; return true;
  }
}
