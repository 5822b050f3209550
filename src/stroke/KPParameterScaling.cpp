// STPSCtxData::doParameterScaling: the working brush parameters of the next dab, from the live
// manipulator's envelopes and tablet sample.
#include "data/STPSCtxData.h"
#include "stroke/STBrushParameters.h"

STBrushReadings STBrushReadings::of(KelpraManipNode* node) {
  STBrushReadings r;
  r.tablet = KPManipReadings::tabletSample(node);
  auto snapshot = [node](KPBrushRamp which) {
    MRampAttribute* ramp = KPManipReadings::rampOf(node, which);
    return ramp ? STRampCurve::fromRamp(*ramp) : STRampCurve();
  };
  r.valueEnvelope = snapshot(KPBrushRamp::kValueEnvelope);
  r.radiusEnvelope = snapshot(KPBrushRamp::kRadiusEnvelope);
  r.fallOff = snapshot(KPBrushRamp::kFallOff);
  return r;
}

MStatus STPSCtxData::doParameterScaling(KelpraManipNode* manip) {
  return ::doParameterScaling(*this, STBrushReadings::of(manip));
}
