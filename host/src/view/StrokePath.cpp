// Interpolating a batch stroke.
#include "view/StrokePath.h"

#include <cmath>

namespace host::view {

MStatus strokePath(const std::vector<StrokePoint>& corners, double step,
                   std::vector<StrokePoint>& positions) {
  positions.clear();
  // Written as a negated comparison so that a NaN step is refused too.
  if (!(step > 0.0) || !std::isfinite(step))
    return MStatus(MS::kInvalidParameter, "the step must be a positive number of pixels");
  double total = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const double dx = corners[i].x - corners[i - 1].x, dy = corners[i].y - corners[i - 1].y;
    // Summed as a double, so a tiny step gives a huge or infinite total that is refused below,
    // before any count is cast to long.
    total += std::ceil(std::hypot(dx, dy) / step);
  }
  if (total > double(kMaxStrokePositions))
    return MStatus(MS::kInvalidParameter, "the stroke has too many steps; use a larger step");

  if (corners.empty()) return MS::kSuccess;
  StrokePoint last = corners.front();
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const StrokePoint a = corners[i - 1], b = corners[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const auto steps = static_cast<long>(std::ceil(std::hypot(dx, dy) / step));
    // Each position is computed from the segment's start, so rounding does not build up and the
    // last one is b. From x = 0 to 5 with step 2 there are 3 steps, giving 2, 3 and 5. A
    // zero-length segment has 0 steps and never divides.
    for (long k = 1; k <= steps; ++k) {
      const double t = double(k) / double(steps);
      const StrokePoint p{static_cast<short>(std::lround(a.x + dx * t)),
                          static_cast<short>(std::lround(a.y + dy * t))};
      if (p == last) continue;
      positions.push_back(p);
      last = p;
    }
  }
  return MS::kSuccess;
}

}  // namespace host::view
