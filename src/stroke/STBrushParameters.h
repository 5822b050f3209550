// Brush parameters: the working strength, radius, spacing and mask rate of each dab from the
// settings, the envelopes and the tablet; the signed strength at a distance; the running
// average of a centre's normals.
#pragma once

#include <maya/MStatus.h>
#include <maya/MVector.h>

#include "data/STPSCtxData.h"
#include "stroke/STBrushReadings.h"

// Rewrites `value`, `radius`, `spacing` and `maskScale` of the settings from their base copies,
// the time or distance envelopes and the tablet sample. An envelope of length 0 sits at its
// end (position 1); a tablet attribute code other than 1 reads the pressure. Always succeeds.
MStatus doParameterScaling(STPSCtxData& settings, const STBrushReadings& readings);

// The falloff ramp at the normalised distance t (0 at the centre, 1 at the rim); 1.0 when the
// ramp cannot be read.
float getFalloffValue(const STBrushReadings& readings, double t);

// The signed strength at t: falloff × value, negated while control is held.
double getToolValue(const STPSCtxData& settings, const STBrushReadings& readings, double t);
// The same from a falloff value already looked up.
inline double toolValueFromFalloff(const STPSCtxData& settings, float falloff) {
  double s = double(falloff) * settings.value;
  return settings.controlHeld ? -s : s;
}

// Appends `normal` to the normal stack of mirror instance `instance` (0 … 7), trims the stack
// to its newest `size` entries (a size below 1 keeps one) and returns their mean, not
// normalised.
MVector getNormalStackAverage(STPSCtxData& settings, const MVector& normal, int instance, int size);
