// Brush parameters: envelopes, tablet factors, falloff and the centre-normal average.
#include "stroke/STBrushParameters.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The envelope position, clamped to 0 … 1; a zero length counts as reached.
float envelopePosition(bool byTime, double time, double timeLength, bool anchored, double travel,
                       double distanceLength) {
  // Stays 0 when the envelope runs by distance and the stroke is not anchored, so the ramp is then
  // read at its start. By time, 0.5 of a length of 2 gives 0.25.
  double p = 0.0;
  if (byTime)
    p = timeLength != 0.0 ? time / timeLength : 1.0;
  else if (anchored)
    p = distanceLength != 0.0 ? travel / distanceLength : 1.0;
  float f = float(p);
  if (!(f >= 0.0f)) f = 0.0f;  // also NaN
  return std::min(f, 1.0f);
}

double envelopeFactor(const STRampCurve& ramp, float position) {
  // A ramp that does not answer leaves this 1, and the base value passes through unscaled.
  float v = 1.0f;
  ramp.valueAt(position, v);
  return double(v);
}

double tabletQuantity(const KPTabletSample& tablet, int32_t assign) {
  // The stronger tilt counts whatever its sign: tilts of -30 and 15 give 30 / 60 = 0.5.
  if (assign == 1) return double(std::max(std::abs(tablet.xTilt), std::abs(tablet.yTilt))) / 60.0;
  return tablet.pressure;
}

double applyTablet(double p, const KPTabletSample& tablet, int32_t mode, int32_t assign,
                   double scale) {
  double f = tabletQuantity(tablet, assign) * scale;
  // Mode 0 multiplies and mode 1 adds a share: with p = 2 and f = 0.5 they give 1 and 3. Without
  // an active tablet, mode 0 yields 0 and mode 1 keeps p.
  if (mode == 0) return tablet.active ? p * f : 0.0;
  if (mode == 1) return tablet.active ? p + f * p : p;
  return p;
}

}  // namespace

MStatus doParameterScaling(STPSCtxData& s, const STBrushReadings& readings) {
  // Starting from the base copies keeps repeated calls from compounding. The envelope applies
  // first and the tablet scales its result: base 10, ramp 0.5 and a mode 0 factor of 0.4 give 2.
  double v = s.baseValue;
  if (s.useValueEnvelope) {
    s.valueEnvelopePosition =
        envelopePosition(s.valueEnvelopeMode == 1, s.strokeTime, s.valueEnvelopeTime,
                         s.strokeAnchored, s.valueEnvelopeTravel, s.valueEnvelopeDistance);
    v = envelopeFactor(readings.valueEnvelope, s.valueEnvelopePosition) * s.baseValue;
  }
  double r = s.baseRadius;
  if (s.useRadiusEnvelope) {
    s.radiusEnvelopePosition =
        envelopePosition(s.radiusEnvelopeMode == 1, s.strokeTime, s.radiusEnvelopeTime,
                         s.strokeAnchored, s.radiusEnvelopeTravel, s.radiusEnvelopeDistance);
    r = envelopeFactor(readings.radiusEnvelope, s.radiusEnvelopePosition) * s.baseRadius;
  }
  // Spacing and mask rate have no envelope, so only the tablet can change them.
  double sp = s.baseSpacing, m = s.baseMaskScale;
  const KPTabletSample& t = readings.tablet;
  if (s.tabletPressureToValue)
    v = applyTablet(v, t, s.tabletPressureModeValue, s.tabletAssignAttrValue,
                    s.tabletPressureValueScale);
  if (s.tabletPressureToRadius)
    r = applyTablet(r, t, s.tabletPressureModeRadius, s.tabletAssignAttrRadius,
                    s.tabletPressureRadiusScale);
  if (s.tabletPressureToSpacing)
    sp = applyTablet(sp, t, s.tabletPressureModeSpacing, s.tabletAssignAttrSpacing,
                     s.tabletPressureSpacingScale);
  if (s.tabletPressureToMask)
    m = applyTablet(m, t, s.tabletPressureModeMask, s.tabletAssignAttrMask,
                    s.tabletPressureMaskScale);
  s.value = v;
  s.radius = r;
  s.spacing = sp;
  s.maskScale = m;
  return MS::kSuccess;
}

float getFalloffValue(const STBrushReadings& readings, double t) {
  float v = 1.0f;
  readings.fallOff.valueAt(float(t), v);
  return v;
}

double getToolValue(const STPSCtxData& settings, const STBrushReadings& readings, double t) {
  return toolValueFromFalloff(settings, getFalloffValue(readings, t));
}

MVector getNormalStackAverage(STPSCtxData& settings, const MVector& normal, int instance,
                              int size) {
  // An instance without a stack gets its normal back unaveraged, and nothing is stored.
  if (instance < 0 || unsigned(instance) >= settings.normalStacks.size()) return normal;
  MVectorArray& stack = settings.normalStacks[std::size_t(instance)];
  stack.append(normal);
  // Keeping at least one entry guarantees that stack[0] exists and that the final division is not
  // by zero.
  const unsigned keep = unsigned(std::max(size, 1));
  if (stack.length() > keep) {
    const unsigned drop = stack.length() - keep;
    // Moves the newest entries to the front, oldest first, reading ahead of each write. With 5
    // entries and keep = 3, drop is 2 and entries 2, 3, 4 land in 0, 1, 2.
    for (unsigned i = 0; i < keep; ++i) stack[i] = stack[i + drop];
    stack.setLength(keep);
  }
  MVector sum = stack[0];
  for (unsigned i = 1; i < stack.length(); ++i) sum += stack[i];
  return sum / double(stack.length());
}
