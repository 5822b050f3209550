// The manipulator node's readings as the stroke engine sees them.
#include "data/KPManipReadings.h"

#include "ui/KelpraManipNode.h"

namespace KPManipReadings {

// With no node the caller gets a default-constructed sample, so the stroke engine can ask for a
// reading without checking the pointer first.
KPTabletSample tabletSample(const KelpraManipNode* node) {
  KPTabletSample sample;
  if (!node) return sample;
  sample.pressure = node->tabletPressure;
  sample.xTilt = node->tabletXTilt;
  sample.yTilt = node->tabletYTilt;
  sample.active = node->tabletActive;
  sample.pointerType = node->tabletPointerType;
  sample.pointerTypeSet = node->tabletPointerTypeSet;
  return sample;
}

void setTabletActive(KelpraManipNode* node, bool active) {
  if (node) node->tabletActive = active;
}

// `value` is both input and output: it seeds the lookup and is overwritten only when the host
// reports success, so a failed call leaves the caller's value as it was. A ramp kind other than
// the two envelopes reads the falloff.
MStatus rampValueAt(KelpraManipNode* node, KPBrushRamp ramp, float position, float& value) {
  if (!node) return MS::kFailure;
  MRampAttribute* attr = &node->fallOffRampAttr;
  if (ramp == KPBrushRamp::kValueEnvelope) attr = &node->valueEnvelopeAttr;
  if (ramp == KPBrushRamp::kRadiusEnvelope) attr = &node->radiusEnvelopeAttr;
  if (!attr->isCurveRamp()) return MS::kFailure;
  MStatus status;
  float at = value;
  attr->getValueAtPosition(position, at, &status);
  if (status) value = at;
  return status;
}

// The pointer refers to a member of the node, so it must not be kept beyond the node's life.
MRampAttribute* rampOf(KelpraManipNode* node, KPBrushRamp ramp) {
  if (!node) return nullptr;
  MRampAttribute* attr = &node->fallOffRampAttr;
  if (ramp == KPBrushRamp::kValueEnvelope) attr = &node->valueEnvelopeAttr;
  if (ramp == KPBrushRamp::kRadiusEnvelope) attr = &node->radiusEnvelopeAttr;
  return attr->isCurveRamp() ? attr : nullptr;
}

}  // namespace KPManipReadings
