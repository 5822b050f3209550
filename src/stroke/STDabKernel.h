// The per-vertex kernel of a dab, inline so that the loops over many vertices (the full scan
// and the indexed run) compile it into their own bodies: the brush test against a centre, the
// mode's displacement, mask, accumulation, marks and the move.
#pragma once

#include <maya/MPlane.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "stroke/STAccumulationCap.h"
#include "stroke/STDab.h"

namespace detail {

// State of one vertex while its centres are applied. `Mesh` is STDabMesh or a view with the
// same members whose writes keep per-thread lists.
template <class Mesh>
struct VertexWork {
  VertexWork(const STDab& d, const Mesh& m, int vertex, const MPoint& at)
      : dab(d), mesh(m), v(vertex), p(at) {}
  const STDab& dab;
  const Mesh& mesh;
  int v;
  MPoint p;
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

template <class Mesh>
[[gnu::always_inline]] inline void paintMask(const STDab& dab, const Mesh& mesh, int v, float f) {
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

[[gnu::always_inline]] inline double flattenAmount(const STDab& dab, const MVector& N,
                                                   const MPoint& p, const MPoint& c, double w,
                                                   float f) {
  MPlane plane;
  plane.setPlane(N, 0.0);
  const double dp = plane.directedDistance(pointAsVector(p));
  const double dc = plane.directedDistance(pointAsVector(c));
  const double tool = dab.controlHeld ? -(double(f) * dab.value) : double(f) * dab.value;
  return w * tool * double(f) * (dp - dc) * dab.flatScale;
}

// The modes whose strength the stencil scales.
[[gnu::always_inline]] inline bool modeUsesStencil(int32_t mode) {
  return mode == kModePush || mode == kModeBulge || mode == kModeSmear;
}

// The mode's contribution of centre j to the vertex's displacement D (kept apart from x so that
// it stays in registers).
template <class Mesh>
[[gnu::always_inline]] inline void applyMode(VertexWork<Mesh>& x, MVector& D, const STDabCentre& c,
                                             const MVector& u, double s, double a, double w,
                                             float f) {
  const STDab& dab = x.dab;
  switch (dab.mode) {
    case kModePush: D += u * (s * a); break;
    case kModeSmooth:
      D += (x.neighbourAverage() - pointAsVector(x.p)) * (double(f) * w * dab.smoothScale);
      break;
    case kModeBulge: D += x.vertexNormal() * (s * a * dab.bulgeScale); break;
    case kModeFlatten: D -= u * flattenAmount(dab, u, x.p, c.point, w, f); break;
    case kModePinch: D -= pointDifference(x.p, c.point) * (a * dab.pinchScale); break;
    case kModeMaskPaint: paintMask(dab, x.mesh, x.v, f); break;
    case kModeSmear: D += c.vectors.movement * (s * a * dab.smearScale); break;
    default: break;
  }
}

// Centre j, whose brush holds the vertex with falloff f there; false when the mask keeps the
// centre from reaching it.
template <class Mesh>
[[gnu::always_inline]] inline bool applyHoldingCentre(VertexWork<Mesh>& x, MVector& D, int j,
                                                      float f, STDabDrawn& drawn) {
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
  applyMode(x, D, c, vec.u, s, a, w, f);
  return true;
}

// One centre against the vertex; false when the centre does not reach it.
template <class Mesh>
[[gnu::always_inline]] inline bool applyCentre(VertexWork<Mesh>& x, MVector& D, int j,
                                               STDabDrawn& drawn) {
  double t;
  if (!insideBrush(x.p, x.dab.centres[std::size_t(j)].point, x.dab.radius, t)) return false;
  float f = 1.0f;
  x.dab.falloff.valueAt(float(t), f);
  return applyHoldingCentre(x, D, j, f, drawn);
}

// Marks v and moves it to x.p + D × overlap; returns where it went.
template <class Mesh>
[[gnu::always_inline]] inline MPoint moveReached(const VertexWork<Mesh>& x, const MVector& D) {
  const MPoint to = pointOffset(x.p, D * x.dab.overlap);
  x.mesh.mark(x.v);
  x.mesh.move(x.v, to, D);
  return to;
}

}  // namespace detail

// The same as applyDabToVertex for a vertex whose snapshot position `p` and holding centres are
// already known: `holds` lists, in centre order, exactly the centres whose brush test takes v,
// with the falloff at v's normalised distance; `mean`, when given, is neighbourMean of v over
// the snapshot. A reached vertex's new world position goes to `to`.
template <class Mesh>
[[gnu::always_inline]] inline bool applyDabToHeldVertex(const STDab& dab, const Mesh& mesh, int v,
                                                        const MPoint& p,
                                                        std::span<const STCentreHold> holds,
                                                        STDabDrawn& drawn, const MVector* mean,
                                                        MPoint& to) {
  using namespace detail;
  VertexWork x(dab, mesh, v, p);
  if (mean) {
    x.average = *mean;
    x.haveAverage = true;
  }
  MVector D(0.0, 0.0, 0.0);
  bool reached = false;
  for (const STCentreHold& h : holds)
    reached |= applyHoldingCentre(x, D, h.centre, h.falloff, drawn);
  if (reached) to = moveReached(x, D);
  return reached;
}
