// The per-vertex work of a dab: the brush test against each centre and the mode's formula.
// Every position is read from the snapshot and every displacement is summed in centre order,
// so the visiting order of vertices cannot change a result.
#include "stroke/STDab.h"

#include <algorithm>
#include <cmath>

#include "stroke/STDabKernel.h"

STDab makeDab(const STPSCtxData& s, const MPointArray& centers, const MVectorArray& centerNormals,
              const MPointArray& prevCenters, const MMatrix& inclusiveMatrixInverse) {
  STDab dab;
  dab.mode = s.mode;
  dab.vectorType = s.vectorType;
  dab.value = s.value;
  dab.radius = s.radius;
  dab.maskScale = s.maskScale;
  dab.smoothScale = s.smoothScale;
  dab.bulgeScale = s.bulgeScale;
  dab.flatScale = s.flatScale;
  dab.pinchScale = s.pinchScale;
  dab.smearScale = s.smearScale;
  dab.useAccumulation = s.useAccumulation;
  dab.useMask = s.useMask;
  dab.controlHeld = s.controlHeld;
  dab.inclusiveMatrixInverse = inclusiveMatrixInverse;
  const unsigned m = std::min(centers.length(), 8u);
  for (unsigned j = 0; j < m; ++j) {
    STDabCentre c;
    c.point = centers[j];
    c.vectors.centreNormal = j < centerNormals.length() ? centerNormals[j] : MVector();
    c.vectors.averagedNormal =
        j < s.averagedCenterNormals.size() ? s.averagedCenterNormals[j] : MVector();
    c.vectors.movement =
        j < prevCenters.length() ? movementDirection(centers[j], prevCenters[j]) : MVector();
    dab.centres.push_back(c);
  }
  dab.overlap = overlapFactor(dab.centres, dab.radius);
  return dab;
}

double squaredReach(double r) {
  if (!(r > 0.0) || std::isinf(r)) return r;
  // r × r is within an ulp or two of the boundary; walk to the exact last square whose root
  // rounds to at most r (the root is correctly rounded and never decreases).
  double s = r * r;
  while (s > 0.0 && std::sqrt(s) > r) s = std::nextafter(s, 0.0);
  for (double up = std::nextafter(s, INFINITY); std::sqrt(up) <= r;
       up = std::nextafter(s, INFINITY))
    s = up;
  return s;
}

double overlapFactor(std::span<const STDabCentre> centres, double r) {
  const std::size_t m = centres.size();
  if (!(r > 0.0) || m < 2) return 1.0;
  const double inv = 1.0 / double(m);
  double least = 1.0;
  for (std::size_t i = 0; i + 1 < m; i += 2) {
    const double apart = centres[i].point.distanceTo(centres[i + 1].point);
    least = std::min(least, inv + (1.0 - inv) * apart / (2.0 * r));
  }
  return std::max(least, inv);
}

bool applyDabToVertex(const STDab& dab, const STDabMesh& mesh, int v, STDabDrawn& drawn) {
  using namespace detail;
  VertexWork x(dab, mesh, v, mesh.snapshot(v));
  MVector D(0.0, 0.0, 0.0);
  bool reached = false;
  for (int j = 0; j < int(dab.centres.size()); ++j) reached |= applyCentre(x, D, j, drawn);
  if (reached) moveReached(x, D);
  return reached;
}
