// STRampCurve: ramp entries sorted once, evaluated with the ramp's interpolation per span.
#include "stroke/STRampCurve.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>

#include <algorithm>
#include <cmath>

// Keeps ramp entries in a table sorted by position, ties by index, and computes the value inside
// one span. Entries arrive directly or through fromRamp, which gives a curve that does not answer
// when the ramp cannot be read. valueAt in the header handles the ends and picks the span, so
// interpolate needs i + 1 to be a valid index.
STRampCurve::STRampCurve(std::vector<Entry> entries) : sorted_(std::move(entries)), answers_(true) {
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
    return a.position < b.position || (a.position == b.position && a.index < b.index);
  });
}

STRampCurve STRampCurve::fromRamp(MRampAttribute& ramp) {
  MIntArray indices, interps;
  MFloatArray positions, values;
  MStatus status;
  ramp.getEntries(indices, positions, values, interps, &status);
  if (!status) return STRampCurve();
  std::vector<Entry> entries;
  entries.reserve(indices.length());
  for (unsigned i = 0; i < indices.length(); ++i) {
    // NaN has no place in an ordering, so such entries must go before the sort.
    if (!std::isfinite(positions[i])) continue;
    entries.push_back({indices[i], positions[i], values[i], interps[i]});
  }
  return STRampCurve(std::move(entries));
}

float STRampCurve::interpolate(std::size_t i, float position) const {
  const std::vector<Entry>& e = sorted_;
  const Entry& left = e[i];
  const Entry& right = e[i + 1];
  double span = static_cast<double>(right.position) - left.position;
  // Two entries at one position give a zero span, and u = 0 avoids dividing by it.
  double u = span > 0.0 ? (position - left.position) / span : 0.0;
  double v1 = left.value, v2 = right.value;
  switch (left.interpolation) {
    case MRampAttribute::kNone: return left.value;
    case MRampAttribute::kSmooth:
      return static_cast<float>(v1 + (v2 - v1) * u * u * (3.0 - 2.0 * u));
    case MRampAttribute::kSpline: {
      // An end span lacks an outer neighbour, so its own end value is repeated: values 0 and 1
      // alone give 0.5 at u = 0.5.
      double v0 = i > 0 ? e[i - 1].value : v1;
      double v3 = i + 2 < e.size() ? e[i + 2].value : v2;
      double u2 = u * u, u3 = u2 * u;
      return static_cast<float>(0.5 * (2.0 * v1 + (-v0 + v2) * u +
                                       (2.0 * v0 - 5.0 * v1 + 4.0 * v2 - v3) * u2 +
                                       (-v0 + 3.0 * v1 - 3.0 * v2 + v3) * u3));
    }
    default: return static_cast<float>(v1 + (v2 - v1) * u);
  }
}
