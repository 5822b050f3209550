// The cursor preview: the brush centres and their drawn vectors at the point under the
// hovering pointer, advanced in the same spacing steps as the dabs.
#pragma once

#include <maya/MPoint.h>
#include <maya/MStatus.h>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"

// `point` is the hovered surface point in object space, `face` the face it lies on. A point
// closer than the spacing to the previous one changes nothing. Always succeeds.
MStatus getCenterPoints(STPSCtxData& settings, STPSMeshData& record, MPoint point, int face);
