// The pointer positions of a batch stroke: a polyline walked in steps of at most a given length.
#pragma once

#include <maya/MStatus.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host::view {

struct StrokePoint {
  short x = 0, y = 0;
  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

// The most positions one stroke may produce.
inline constexpr std::size_t kMaxStrokePositions = 1'000'000;

// The positions a drag along `corners` visits after the first corner: each segment is cut into
// the fewest equal steps no longer than `step` pixels, every step end is rounded to the nearest
// pixel, and a position equal to the one before it is left out (the pointer did not move). The
// last corner is always the last position unless it equals the first corner. Fails (with the
// reason) when step is not positive or the stroke would exceed kMaxStrokePositions.
MStatus strokePath(const std::vector<StrokePoint>& corners, double step,
                   std::vector<StrokePoint>& positions);

}  // namespace host::view
