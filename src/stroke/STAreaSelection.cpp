// Area selection of the grab brush.
#include "stroke/STAreaSelection.h"

#include "data/KPSculptData.h"
#include "stroke/STBrushHit.h"
#include "stroke/STCentres.h"
#include "stroke/STDab.h"

namespace {

// The stencil value of a selected vertex: the stencil's whenever it is set up (switched on or
// not; the grab decides whether to apply it).
double stencilValueAt(const MPoint& p) {
  const STStencil& stencil = KPSculptData::Stencil;
  return stencil.isSetupAndValid() ? stencil.sample(p) : 1.0;
}

// Vertex v against every centre in order: one slot per centre whose brush holds it.
void selectVertex(STPSMeshData& r, int v, double radius, const STRampCurve& falloff) {
  const MPoint& p = r.worldPoints[unsigned(v)];
  bool haveStencil = false;
  double stencil = 1.0;
  for (unsigned j = 0; j < r.centers.length() && j < STPSVertex::kMaxCenters; ++j) {
    double t;
    if (!insideBrush(p, r.centers[j], radius, t)) continue;
    STPSVertex& rec = r.vertices.edit(std::size_t(v));
    const int k = rec.numCenters;
    float f = 1.0f;
    falloff.valueAt(float(t), f);
    rec.falloffs[k] = f;
    rec.centerIndices[k] = int32_t(j);
    rec.centerPoints[k] = r.centers[j];
    rec.centerNormals[k] = r.centerNormals[j];
    rec.centerOffsets[k] = MPoint(0.0, 0.0, 0.0, 1.0);
    if (!haveStencil) {
      stencil = stencilValueAt(p);
      haveStencil = true;
    }
    rec.stencilValue = stencil;
    rec.selected = true;
    rec.numCenters = k + 1;
  }
}

}  // namespace

void fillSelectionFullScan(STPSMeshData& r, double radius, const STRampCurve& falloff) {
  KPSculptData::Stencil.beginSampling();
  r.vertices.reset();
  for (int v = 0; v < int(r.worldPoints.length()); ++v) selectVertex(r, v, radius, falloff);
}

void fillSelectionIndexed(STPSMeshData& r, double radius, const STRampCurve& falloff,
                          STDabRunner& runner) {
  KPSculptData::Stencil.beginSampling();
  r.vertices.reset();
  runner.forEachCandidate(r, r.centers, radius,
                          [&](int v) { selectVertex(r, v, radius, falloff); });
}

MStatus getAreaSelection(STPSCtxData& s, STPSMeshData& r, const STBrushReadings& readings,
                         STDabRunner& runner) {
  STBrushHit hit;
  if (!castPointerRay(r, s.cursorPosition, hit)) return MS::kNotFound;
  r.hitPoint = hit.worldPoint;
  mirrorCentres(s, r, r.hitPoint, hit.faceNormal);
  settleCentres(s, r, STProjectedNormal::kAlways, false);
  fillSelectionIndexed(r, s.radius, readings.fallOff, runner);
  r.prevHitPoint = r.hitPoint;
  r.prevCenters = r.centers;
  s.drawFeedback = s.selectionDrawable = true;
  return MS::kSuccess;
}
