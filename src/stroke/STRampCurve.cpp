// STRampCurve: ramp entries sorted once, evaluated with the ramp's interpolation per span.
#include "stroke/STRampCurve.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>

#include <algorithm>
#include <cmath>

STRampCurve::STRampCurve(std::vector<Entry> entries) : sorted_(std::move(entries)), answers_(true) {
  // Lookups walk the entries from left to right and need them in order. The index settles equal
  // positions, so entries 3 and 1 at the same position come out as 1, 3.
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
    return a.position < b.position || (a.position == b.position && a.index < b.index);
  });
}

STRampCurve STRampCurve::fromRamp(MRampAttribute& ramp) {
  MIntArray indices, interps;
  MFloatArray positions, values;
  MStatus status;
  ramp.getEntries(indices, positions, values, interps, &status);
  // A failed read gives a curve that leaves the caller's value alone, whereas a ramp read with no
  // entries answers 0.
  if (!status) return STRampCurve();
  std::vector<Entry> entries;
  entries.reserve(indices.length());
  for (unsigned i = 0; i < indices.length(); ++i) {
    // A NaN position would break the ordering that the sort depends on.
    if (!std::isfinite(positions[i])) continue;
    entries.push_back({indices[i], positions[i], values[i], interps[i]});
  }
  return STRampCurve(std::move(entries));
}

float STRampCurve::spline(std::size_t i, double u) const {
  const std::vector<Entry>& e = sorted_;
  const double v1 = e[i].value, v2 = e[i + 1].value;
  // A missing neighbour at either end is replaced by the span's own end value. The curve passes
  // through v1 at u = 0 and v2 at u = 1.
  const double v0 = i > 0 ? e[i - 1].value : v1;
  const double v3 = i + 2 < e.size() ? e[i + 2].value : v2;
  const double u2 = u * u, u3 = u2 * u;
  return static_cast<float>(0.5 * (2.0 * v1 + (-v0 + v2) * u +
                                   (2.0 * v0 - 5.0 * v1 + 4.0 * v2 - v3) * u2 +
                                   (-v0 + 3.0 * v1 - 3.0 * v2 + v3) * u3));
}
