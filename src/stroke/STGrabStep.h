// One event of the grab brush: the selection at the first event that hits, then carrying,
// rotating (control) or scaling (control and shift) the selected vertices from their positions
// at the start of the current operation.
#pragma once

#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "stroke/STBrushReadings.h"
#include "stroke/STDabRunner.h"

// What the operation of one event is, in world space.
struct STGrabMotion {
  enum Kind { kCarry, kRotate, kScale } kind = kCarry;
  MPointArray mirrored;  // the grab point mirrored, by centre
  MPointArray pivots;    // rotation or scaling pivots, by centre
  MVector viewDirection;
  double angle = 0.0;
  MVector factors{1.0, 1.0, 1.0};
};

// Moves every selected vertex of the record by the motion: the sum over its slots of the
// slot's falloff times the slot's displacement, scaled by its mask weight, added to its
// position at the start of the operation. Writes the carry direction of each slot to
// `brushNormals` (carry only) as the highest selected vertex leaves it.
void applyGrabMotion(const STPSCtxData& settings, STPSMeshData& record, const STGrabMotion& motion,
                     MVectorArray& brushNormals);

// The whole event at `pixel`, with modifiers `control` and `shift`, on the record.
MStatus runGrabEvent(STPSCtxData& settings, STPSMeshData& record, const STBrushReadings& readings,
                     STDabRunner& runner, STPos<short> pixel);
