// The per-vertex work of a dab: the brush test against each centre and the mode's formula.
// Every position is read from the snapshot and every displacement is summed in centre order,
// so the visiting order of vertices cannot change a result.
#include "stroke/STDab.h"

#include <maya/MPlane.h>

#include <algorithm>
#include <cmath>

#include "stroke/STAccumulationCap.h"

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

namespace {

// State of one vertex while its centres are applied.
struct VertexWork {
  VertexWork(const STDab& d, const STDabMesh& m, int vertex)
      : dab(d), mesh(m), v(vertex), p(m.snapshot(vertex)) {}
  const STDab& dab;
  const STDabMesh& mesh;
  int v;
  MPoint p;
  MVector D{0.0, 0.0, 0.0};
  bool haveNormal = false;
  MVector normal;
  bool haveAverage = false;
  MVector average;
  bool haveStencil = false;
  double stencil = 1.0;

  // The stencil value at the vertex, the same for every centre: one projection per vertex.
  double stencilValue() {
    if (!haveStencil) {
      stencil = dab.stencil ? dab.stencil(p) : 1.0;
      haveStencil = true;
    }
    return stencil;
  }
  const MVector& vertexNormal() {
    if (!haveNormal) {
      normal = dab.vertexNormal ? dab.vertexNormal(v) : MVector(0.0, 0.0, 0.0);
      haveNormal = true;
    }
    return normal;
  }
  // The mean of the vertex and its edge neighbours, from the snapshot.
  const MVector& neighbourAverage() {
    if (!haveAverage) {
      average = neighbourMean(p, mesh.neighbours(v),
                              [&](int i) -> const MPoint& { return mesh.snapshot(i); });
      haveAverage = true;
    }
    return average;
  }
};

void paintMask(const STDab& dab, const STDabMesh& mesh, int v, float f) {
  double& w = mesh.maskWeight(v);
  const double step = double(f) * dab.maskScale;
  if (!dab.controlHeld) {
    w = w > 0.0 ? std::max(0.0, w - step) : 0.0;
    mesh.setMaskBit(v, true);
  } else if (mesh.maskBit(v)) {
    w += step;
    if (w >= 1.0) {
      w = 1.0;
      mesh.setMaskBit(v, false);
    }
  }
}

double flattenAmount(const STDab& dab, const MVector& N, const MPoint& p, const MPoint& c, double w,
                     float f) {
  MPlane plane;
  plane.setPlane(N, 0.0);
  const double dp = plane.directedDistance(pointAsVector(p));
  const double dc = plane.directedDistance(pointAsVector(c));
  const double tool = dab.controlHeld ? -(double(f) * dab.value) : double(f) * dab.value;
  return w * tool * double(f) * (dp - dc) * dab.flatScale;
}

// The modes whose strength the stencil scales.
bool modeUsesStencil(int32_t mode) {
  return mode == kModePush || mode == kModeBulge || mode == kModeSmear;
}

// The mode's contribution of centre j to the vertex's displacement.
void applyMode(VertexWork& x, const STDabCentre& c, const MVector& u, double s, double a, double w,
               float f) {
  const STDab& dab = x.dab;
  switch (dab.mode) {
    case kModePush: x.D += u * (s * a); break;
    case kModeSmooth:
      x.D += (x.neighbourAverage() - pointAsVector(x.p)) * (double(f) * w * dab.smoothScale);
      break;
    case kModeBulge: x.D += x.vertexNormal() * (s * a * dab.bulgeScale); break;
    case kModeFlatten: x.D -= u * flattenAmount(dab, u, x.p, c.point, w, f); break;
    case kModePinch: x.D -= pointDifference(x.p, c.point) * (a * dab.pinchScale); break;
    case kModeMaskPaint: paintMask(dab, x.mesh, x.v, f); break;
    case kModeSmear: x.D += c.vectors.movement * (s * a * dab.smearScale); break;
    default: break;
  }
}

// Centre j, whose brush holds the vertex with falloff f there; false when the mask keeps the
// centre from reaching it.
bool applyHoldingCentre(VertexWork& x, int j, float f, STDabDrawn& drawn) {
  const STDab& dab = x.dab;
  const STDabCentre& c = dab.centres[std::size_t(j)];
  const double s = modeUsesStencil(dab.mode) ? x.stencilValue() : 1.0;
  double a = dab.controlHeld ? -(double(f) * dab.value) : double(f) * dab.value;
  if (!dab.useAccumulation) a = clampAtAccumCap(x.mesh.accumulation(x.v), a, dab.value);
  double w = 1.0;
  if (dab.useMask && dab.mode != kModeMaskPaint && x.mesh.maskBit(x.v)) {
    w = x.mesh.maskWeight(x.v);
    if (w <= 0.0) return false;
    a *= w;
  }
  const MVector n =
      vectorTypeUsesVertexNormal(dab.vectorType) ? x.vertexNormal() : MVector(0.0, 0.0, 0.0);
  const STVertexVector vec = vertexVector(dab.vectorType, c.vectors, n, f);
  drawn.take(j, x.v, vec.drawn);
  applyMode(x, c, vec.u, s, a, w, f);
  return true;
}

// One centre against the vertex; false when the centre does not reach it.
bool applyCentre(VertexWork& x, int j, STDabDrawn& drawn) {
  double t;
  if (!insideBrush(x.p, x.dab.centres[std::size_t(j)].point, x.dab.radius, t)) return false;
  float f = 1.0f;
  x.dab.falloff.valueAt(float(t), f);
  return applyHoldingCentre(x, j, f, drawn);
}

// Marks v and moves it to x.p + D × overlap.
void moveReached(const VertexWork& x) {
  x.mesh.mark(x.v);
  x.mesh.move(x.v, pointOffset(x.p, x.D * x.dab.overlap), x.D);
}

}  // namespace

bool applyDabToVertex(const STDab& dab, const STDabMesh& mesh, int v, STDabDrawn& drawn) {
  VertexWork x(dab, mesh, v);
  bool reached = false;
  for (int j = 0; j < int(dab.centres.size()); ++j) reached |= applyCentre(x, j, drawn);
  if (reached) moveReached(x);
  return reached;
}

bool applyDabToHeldVertex(const STDab& dab, const STDabMesh& mesh, int v,
                          std::span<const STCentreHold> holds, STDabDrawn& drawn,
                          const MVector* mean) {
  VertexWork x(dab, mesh, v);
  if (mean) {
    x.average = *mean;
    x.haveAverage = true;
  }
  bool reached = false;
  for (const STCentreHold& h : holds) reached |= applyHoldingCentre(x, h.centre, h.falloff, drawn);
  if (reached) moveReached(x);
  return reached;
}
