// Rotate and scale trackers of the grab brush.
#include "stroke/STGrabTrackers.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Angle in [0, 2π). atan covers only the right half-plane, so the left half gets π and the lower
// right 2π: (-1, 1) gives 3π/4 and (1, -1) gives 7π/4. With dx = 0 the division yields an
// infinity, and the result is π/2 or 3π/2. The caller excludes (0, 0).
double sweepAngleOf(int dx, int dy) {
  double a = std::atan(double(dy) / double(dx));
  if (dx < 0)
    a += std::numbers::pi;
  else if (dy < 0)
    a += 2.0 * std::numbers::pi;
  return a;
}

void startSweep(STPSCtxData& s, STPos<short> pointer) {
  s.trackAnchor = s.sweepCenter = s.sweepOrigin = pointer;
  s.sweepStart = STPos<short>(short(pointer.x + s.trackSize), pointer.y);
  s.sweepPoint = s.sweepStart;
  // Counts 2, 1, 0 and then -1: zero marks the move that fixes the reference angle, and -1 means
  // differences are being returned.
  s.sweepSkip = 2;
  s.sweepTurns = 0;
  s.sweepAngle = 0.0;
}

}  // namespace

double trackCircleSweep(STPSCtxData& s, STPos<short> pointer, bool start) {
  if (start) {
    startSweep(s, pointer);
    return 0.0;
  }
  const int dx = pointer.x - s.trackAnchor.x;
  const int dy = pointer.y - s.trackAnchor.y;
  double a = s.sweepAngle;
  if (dx != 0 || dy != 0) {
    a = sweepAngleOf(dx, dy);
    // Puts the drawn point on the circle of radius trackSize: with size 100 and an offset of (3,
    // 4), k is 20 and the point lies (60, 80) from the anchor.
    const float k = float(s.trackSize) / std::sqrt(float(dx * dx + dy * dy));
    s.sweepPoint = STPos<short>(short(int32_t(float(s.trackAnchor.x) + float(dx) * k)),
                                short(int32_t(float(s.trackAnchor.y) + float(dy) * k)));
  }
  s.sweepAngle = a;
  s.sweepPreviousAngle = a;
  if (s.sweepSkip > 0) {
    --s.sweepSkip;
    return 0.0;
  }
  if (s.sweepSkip == 0) {
    s.sweepSkip = -1;
    s.sweepStartAngle = a;
    return 0.0;
  }
  // Crossing the positive x axis shifts the result by 2π, which gives the same rotation matrix.
  return a - s.sweepStartAngle;
}

MVector trackSquareScale3d(STPSCtxData& s, STPos<short> pointer, STReflectAxis axis, bool start) {
  if (start) {
    s.trackAnchor = pointer;
    if (s.scaleSquare.size() < 4) s.scaleSquare.resize(4);
  }
  // Travel counts twice because the square grows on both sides about its centre. With size 100,
  // moving 25 right gives a side of 150 and a factor of 1.5; moving 50 left gives 0, and further
  // left turns negative.
  const int16_t ix = int16_t(s.trackSize + 2 * (pointer.x - s.trackAnchor.x));
  const int16_t iy = int16_t(s.trackSize + 2 * (pointer.y - s.trackAnchor.y));
  if (s.scaleSquare.size() < 4) s.scaleSquare.resize(4);
  s.scaleSquare[0] = STPos<short>(pointer.x, pointer.y);
  s.scaleSquare[1] = STPos<short>(pointer.x, short(pointer.y - iy));
  s.scaleSquare[2] = STPos<short>(short(pointer.x - ix), short(pointer.y - iy));
  s.scaleSquare[3] = STPos<short>(short(pointer.x - ix), pointer.y);
  const double sx = double(ix) / double(s.trackSize), sy = double(iy) / double(s.trackSize);
  switch (axis) {
    case kReflectX: return {sx, 1.0, 1.0};
    case kReflectY: return {1.0, sy, 1.0};
    // Depth has no screen direction of its own, so it takes the mean: 1.5 and 0.5 give 1.0.
    case kReflectZ: return {1.0, 1.0, (sx + sy) / 2.0};
    case kReflectXY: return {sx, sy, 1.0};
    case kReflectXZ: return {sx, 1.0, sy};
    case kReflectYZ: return {1.0, sy, sx};
    case kReflectXYZ: return {sx, sy, (sx + sy) / 2.0};
    default: return {0.0, 0.0, 0.0};
  }
}
