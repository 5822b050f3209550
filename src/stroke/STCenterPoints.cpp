// The hover preview of the brush centres.
#include "stroke/STCenterPoints.h"

#include "stroke/STBrushHit.h"
#include "stroke/STBrushVector.h"
#include "stroke/STCentres.h"

// Advances the hover preview by one step: it mirrors and settles the centres at the new point,
// then lets hoverVector choose what each one draws. The old centres must be saved before
// mirroring, because settling measures movement against them.
MStatus getCenterPoints(STPSCtxData& s, STPSMeshData& r, MPoint point, int face) {
  point = point * r.inclusiveMatrix;
  // Measured from the last accepted point, so small moves add up: with spacing 5, straight moves
  // of 2 pass on the third.
  if (point.distanceTo(r.prevHitPoint) < s.spacing) return MS::kSuccess;
  r.prevCenters = r.centers;
  r.prevHitPoint = point;
  r.toolVector = worldFaceNormal(r, face);
  if (!s.firstNormalStored) {
    r.strokeNormal = r.toolVector;
    s.firstNormalStored = true;
  }
  mirrorCentres(s, r, point, r.toolVector);
  settleCentres(s, r, STProjectedNormal::kAlways, true);
  const STHitVectors hit{r.toolVector, MVector(), r.strokeNormal, r.inclusiveMatrix};
  for (unsigned j = 0; j < r.centers.length() && j < 8 && j < s.brushNormals.length(); ++j) {
    const STCentreVectors c{r.centerNormals[j], s.averagedCenterNormals[j], MVector()};
    MVector average;
    const bool known = s.directionStacks[j].average(average);
    MVector drawn;
    if (hoverVector(s.vectorType, hit, c, known, average, drawn)) s.brushNormals[j] = drawn;
  }
  s.selectionDrawable = s.drawFeedback = true;
  return MS::kSuccess;
}
