// Curve ramp evaluation over plain entries.
#pragma once

#include <vector>

namespace host {

struct RampEntry {
  int index = 0;
  float position = 0.0f;
  float value = 0.0f;
  int interpolation = 1;  // MRampAttribute::MInterpolation
};

// The value of the ramp at `position`, as MRampAttribute documents it. Entries need not be
// sorted; positions must be finite.
float evaluateRamp(std::vector<RampEntry> entries, float position);

}  // namespace host
