// The brush centres of an event: the hit and its tool vector mirrored into the record's
// centres, pulled onto the surface when asked, and the per-centre stacks fed.
#pragma once

#include <maya/MVector.h>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"

// When the mirrored centre's normal is replaced by the projection's face normal.
enum class STProjectedNormal { kAlways, kByVectorType };

// Mirrors the world-space `point` and `toolVector` into centers and centerNormals; numCenters
// follows, and prevCenters takes the centres when it does not hold as many.
void mirrorCentres(const STPSCtxData& settings, STPSMeshData& record, const MPoint& point,
                   const MVector& toolVector);

// For each centre in order: its projection (with `projectReflection`), its unit movement into
// the direction stack (with `pushDirection`) and its averaged normal.
void settleCentres(STPSCtxData& settings, STPSMeshData& record, STProjectedNormal normals,
                   bool pushDirection);

// Whether a dab's projection replaces the centre normal for this vector type.
inline bool dabReplacesProjectedNormal(int vectorType) {
  return !(vectorType == 0 || vectorType == 1 || vectorType == 2 || vectorType == 3 ||
           vectorType == 6 || vectorType == 7);
}
