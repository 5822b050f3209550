// The brush vector: the tool vector of each vector type at the hit, the per-vertex vector a
// dab pushes or flattens along, the vector drawn at each centre during a dab and while
// hovering, and the unit movement of a centre between two dabs.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>

// What a tool vector may be made from, all world space except `rayDirectionObject`.
struct STHitVectors {
  MVector faceNormal;          // the hit face's normal × inclusiveMatrix
  MVector rayDirectionObject;  // the pointer ray's direction as cast in object space
  MVector strokeNormal;        // the face normal at the first dab of the stroke
  MMatrix inclusiveMatrix;     // object to world
};

// The tool vector of `vectorType` (codes outside 0 … 10 act as 4). Type 3 is the pointer ray
// turned back towards the viewer, carried into world space like every other tool vector.
MVector toolVectorAtHit(int vectorType, const STHitVectors& hit);

// The per-vertex vector u and the vector drawn at the centre for one vertex of a dab.
struct STVertexVector {
  MVector u;
  MVector drawn;
};

// Everything the per-vertex vector of one centre may need.
struct STCentreVectors {
  MVector centreNormal;    // centerNormals[j]
  MVector averagedNormal;  // averagedCenterNormals[j]
  MVector movement;        // unit movement of the centre since the previous dab
};

// Whether the vector type reads the vertex normal (5, 8, 9).
inline bool vectorTypeUsesVertexNormal(int vectorType) {
  return vectorType == 5 || vectorType == 8 || vectorType == 9;
}

// `v` normalised when its squared length exceeds 1e-20, as it is otherwise.
inline MVector normalisedIfLong(const MVector& v) {
  const double sq = v * v;
  if (sq > 1e-20) return v / std::sqrt(sq);
  return v;
}

// u and the drawn vector for `vectorType`; `vertexNormal` (world) is read only by the types
// above, `falloff` only by type 9.
inline STVertexVector vertexVector(int vectorType, const STCentreVectors& c, const MVector& n,
                                   float falloff) {
  switch (vectorType) {
    case 5: return {n, c.centreNormal};
    case 7: return {c.centreNormal, c.movement};
    case 8: {
      const MVector u = (c.centreNormal + n) / 2.0;
      return {u, u};
    }
    case 9: {
      const double f = falloff;
      const MVector u = normalisedIfLong(c.centreNormal * f + n * (1.0 - f));
      return {u, u};
    }
    case 10: return {c.averagedNormal, c.averagedNormal};
    default: return {c.centreNormal, c.centreNormal};
  }
}

// The vector drawn at a centre while hovering; false when it is to keep its value (type 7 with
// an empty direction stack).
bool hoverVector(int vectorType, const STHitVectors& hit, const STCentreVectors& centre,
                 bool directionsKnown, const MVector& directionAverage, MVector& drawn);

// The unit movement from `previous` to `current` (Cartesian), zero when they coincide.
inline MVector movementDirection(const MPoint& current, const MPoint& previous) {
  return normalisedIfLong(current - previous);
}
