// The grab brush's pointer trackers: the angle swept around the place where a rotation
// started, and per-axis scale factors from the pointer's travel across a square.
#pragma once

#include <maya/MVector.h>

#include "data/STPSCtxData.h"
#include "data/STPos.h"

// The swept angle in radians since the tracker started (`start` restarts it and answers 0).
// The first two moves after a start answer 0, the third fixes the reference angle. A pointer
// exactly on the anchor keeps the previous angle and tracker point.
double trackCircleSweep(STPSCtxData& settings, STPos<short> pointer, bool start);

// Scale factors per world axis from the pointer's travel since the tracker started; `axis`
// (an STReflectAxis code) picks which axes scale. Updates the drawn square.
MVector trackSquareScale3d(STPSCtxData& settings, STPos<short> pointer, STReflectAxis axis,
                           bool start);
