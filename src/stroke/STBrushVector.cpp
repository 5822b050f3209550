// Vector types of the brush.
#include "stroke/STBrushVector.h"

#include <cmath>

// Maps a vector type code to a vector: one switch builds the tool vector from the hit, the other
// picks what a hovering centre draws and reuses the first for the axis types.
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
    // Types 5, 8 and 9 involve a vertex normal during a dab; hovering supplies none, so the centre
    // normal is drawn.
    default: drawn = c.centreNormal; return true;
  }
}
