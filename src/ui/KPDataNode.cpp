// KPDataNode: the sculpt data node with the value envelope, radius envelope and falloff ramps.
#include "ui/KPDataNode.h"

#include <maya/MRampAttribute.h>

MStatus KPDataNode::compute(const MPlug&, MDataBlock&) { return MS::kSuccess; }

void* KPDataNode::creator() { return new KPDataNode; }

MStatus KPDataNode::initialize() {
  atValueEnvelope = MRampAttribute::createCurveRamp("valueEnvelope", "ve");
  addAttribute(atValueEnvelope);
  atRadiusEnvelope = MRampAttribute::createCurveRamp("radiusEnvelope", "re");
  addAttribute(atRadiusEnvelope);
  atFallOffRamp = MRampAttribute::createCurveRamp("fallOffRamp", "fo");
  addAttribute(atFallOffRamp);
  return MS::kSuccess;
}
