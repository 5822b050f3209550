// Mirroring, projection and the per-centre stacks.
#include "stroke/STCentres.h"

#include "stroke/STBrushHit.h"
#include "stroke/STBrushParameters.h"
#include "stroke/STBrushVector.h"
#include "stroke/STSymmetry.h"

// Turns one world-space hit into mirrored centres, then updates each centre's stacks. Mirroring
// must come first, since settling works on the centres and normals it leaves in the record.
void mirrorCentres(const STPSCtxData& s, STPSMeshData& r, const MPoint& point,
                   const MVector& toolVector) {
  getReflectionPointsAndNormals(point, r.centers, toolVector, r.centerNormals, r.inclusiveMatrix,
                                s.reflectAxis, s.reflectSpace);
  r.numCenters = int32_t(r.centers.length());
  // Keeps the index into prevCenters within range in settleCentres when the number of centres
  // changes.
  if (r.prevCenters.length() != r.centers.length()) r.prevCenters = r.centers;
}

void settleCentres(STPSCtxData& s, STPSMeshData& r, STProjectedNormal normals, bool pushDirection) {
  const bool replace =
      normals == STProjectedNormal::kAlways || dabReplacesProjectedNormal(s.vectorType);
  for (unsigned j = 0; j < r.centers.length() && j < 8; ++j) {
    // Projection precedes the stacks so that they receive the movement and normal of the projected
    // centre.
    if (s.projectReflection) projectCentre(r, j, replace);
    if (pushDirection) s.directionStacks[j].add(movementDirection(r.centers[j], r.prevCenters[j]));
    s.averagedCenterNormals[j] =
        getNormalStackAverage(s, r.centerNormals[j], int(j), s.centerNormalStackSize);
  }
}
