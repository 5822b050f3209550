// One dab of the brush as the vertex kernels see it: the constants of the dab (mode,
// strengths, centres with their vectors, falloff, overlap factor) and a view of the mesh
// record's per-vertex arrays that the dab reads and writes.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPlane.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "stroke/STBrushVector.h"
#include "stroke/STPointMath.h"
#include "stroke/STRampCurve.h"

// Brush modes.
enum STBrushMode : int32_t {
  kModePush = 0,
  kModeSmooth = 1,
  kModeBulge = 2,
  kModeFlatten = 3,
  kModePinch = 4,
  kModeGrab = 5,
  kModeMaskPaint = 6,
  kModeSmear = 7,
  kModeNone = 8,
};

// One brush centre of a dab (world space).
struct STDabCentre {
  MPoint point;
  STCentreVectors vectors;
};

// The constants of one dab.
struct STDab {
  int32_t mode = kModePush;
  int32_t vectorType = 1;
  double value = 1.0;  // working strength, also the accumulation cap
  double radius = 20.0;
  double maskScale = 1.0;
  double smoothScale = 0.0, bulgeScale = 0.0, flatScale = 0.0, pinchScale = 0.0, smearScale = 0.0;
  bool useAccumulation = true;
  bool useMask = false;
  bool controlHeld = false;
  double overlap = 1.0;  // the factor every vertex's summed displacement is scaled by
  MMatrix inclusiveMatrixInverse;
  std::vector<STDabCentre> centres;
  STRampCurve falloff;
  // The stencil value at a world position; empty when no stencil is in use (value 1.0).
  std::function<double(const MPoint&)> stencil;
  // The host's vertex normal of a vertex, in world space; read by bulge and the vector types
  // that need it.
  std::function<MVector(int)> vertexNormal;
};

// The settings and centres of a dab from the settings record and the mirrored centres.
STDab makeDab(const STPSCtxData& settings, const MPointArray& centers,
              const MVectorArray& centerNormals, const MPointArray& prevCenters,
              const MMatrix& inclusiveMatrixInverse);

// The overlap factor of the centres (pairs 0-1, 2-3, …): 1/m for coinciding mirrored pairs,
// 1 for pairs at least two radii apart, 1 for a single centre or a radius of 0.
double overlapFactor(std::span<const STDabCentre> centres, double radius);

// The mesh record as a dab's kernel sees it: positions at the start of the dab (the record's
// previous world positions), moves through the record so the previous ones are kept, and the
// marks, accumulation, displacements and mask it writes.
struct STDabMesh {
  STPSMeshData* record = nullptr;
  uint32_t epoch = 0;  // the record's reach epoch at the start of the dab

  static STDabMesh of(STPSMeshData& r) { return STDabMesh{&r, r.reachEpoch()}; }
  int size() const { return int(record->worldPoints.length()); }
  const MPoint& snapshot(int v) const { return record->prevWorldPoint(std::size_t(v)); }
  std::span<const int> neighbours(int v) const { return record->connectedVertices[std::size_t(v)]; }
  double& accumulation(int v) const { return record->accumulation.edit(std::size_t(v)); }
  double& maskWeight(int v) const { return record->maskWeights[std::size_t(v)]; }
  bool maskBit(int v) const { return record->maskBits[std::size_t(v)]; }
  void setMaskBit(int v, bool on) const { record->maskBits[std::size_t(v)] = on; }
  void mark(int v) const {
    if (!record->reached(std::size_t(v), epoch)) record->markReached(std::size_t(v), epoch);
  }
  // World position and summed displacement of a reached vertex (marked first).
  void move(int v, const MPoint& world, const MVector& displacement) const {
    record->vertexDisplacements.set(std::size_t(v), displacement);
    record->moveReachedVertex(std::size_t(v), world);
  }
};

// What a dab leaves for drawing: per centre, the vector of the last vertex (highest id) that
// wrote it, or none.
struct STDabDrawn {
  std::array<MVector, 8> vectors{};
  std::array<int, 8> writer{-1, -1, -1, -1, -1, -1, -1, -1};
  void take(int j, int v, const MVector& drawn) {
    if (v >= writer[std::size_t(j)]) {
      writer[std::size_t(j)] = v;
      vectors[std::size_t(j)] = drawn;
    }
  }
  void merge(const STDabDrawn& other) {
    for (int j = 0; j < 8; ++j)
      if (other.writer[std::size_t(j)] >= 0)
        take(j, other.writer[std::size_t(j)], other.vectors[std::size_t(j)]);
  }
};

// The largest squared distance whose square root is at most r (r itself when r is NaN, below
// zero or infinite, where it answers the same): for a sum of squares s, sqrt(s) <= r exactly
// when s <= squaredReach(r). Lets a brush test skip the root for every vertex it rejects.
double squaredReach(double r);

// Applies the dab to vertex v over every centre in order: tests it against each brush, sums
// the mode's displacement, updates mask, accumulation and marks; a vertex reached by some
// centre gets world += D × overlap and its object position from it. Returns whether v was
// reached.
bool applyDabToVertex(const STDab& dab, const STDabMesh& mesh, int v, STDabDrawn& drawn);

// A centre whose brush holds a vertex, and the falloff there.
struct STCentreHold {
  int centre;
  float falloff;
};

// The mean of p and the positions of its edge neighbours `nb` (at(i): neighbour i's position),
// summed in neighbour order: what smoothing pulls a vertex towards.
template <class PositionOf>
MVector neighbourMean(const MPoint& p, std::span<const int> nb, PositionOf&& at) {
  MVector sum = pointAsVector(p);
  for (const int i : nb) sum += pointAsVector(at(i));
  return sum / double(nb.size() + 1);
}

// Whether a world position lies inside a centre's brush: the box c ± r first (inclusive),
// then the distance; `t` receives the normalised distance.
inline bool insideBrush(const MPoint& p, const MPoint& c, double r, double& t) {
  if (p.x < c.x - r || p.x > c.x + r || p.y < c.y - r || p.y > c.y + r || p.z < c.z - r ||
      p.z > c.z + r)
    return false;
  const double d = pointDistance(p, c);
  if (!(d <= r)) return false;
  t = d / r;
  return true;
}
