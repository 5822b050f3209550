// KelpraManipNode: the brush ramps and the tablet reading of the sculpt tool, and loading the
// ramps from their entry strings.
#include "ui/KelpraManipNode.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>

#include <vector>

#include "data/STPSCtxData.h"

namespace {

constexpr float kNearZero = 0.01f;

// Parallel arrays: element i of each describes the same ramp entry. The ids in `indices` can have
// gaps, so they are not interchangeable with i.
struct RampEntries {
  MIntArray indices;
  MFloatArray positions, values;
  MIntArray interps;
};

MStatus readEntries(MRampAttribute& ramp, RampEntries& e) {
  MStatus status;
  ramp.getEntries(e.indices, e.positions, e.values, e.interps, &status);
  return status;
}

MIntArray toIntArray(const std::vector<int>& ids) {
  MIntArray out;
  for (int id : ids) out.append(id);
  return out;
}

// One pass of clearing a ramp of two entries or more: keeps the first near-zero entry (or the
// first entry when none is near zero) and deletes the rest.
void clearPass(MRampAttribute& ramp, const RampEntries& e) {
  std::vector<int> nearZero, others;
  // Collects the entry's id, not i, because the deletes and setters below address entries by id.
  for (unsigned i = 0; i < e.indices.length(); ++i)
    (e.positions[i] < kNearZero ? nearZero : others).push_back(e.indices[i]);
  if (!others.empty()) {
    if (nearZero.empty()) {
      nearZero.push_back(others.front());
      others.erase(others.begin());
    }
    MIntArray doomed = toIntArray(others);
    if (doomed.length() > 0) ramp.deleteEntries(doomed);
  }
  if (nearZero.size() >= 2) {
    MIntArray doomed = toIntArray(std::vector<int>(nearZero.begin() + 1, nearZero.end()));
    ramp.deleteEntries(doomed);
  }
  const unsigned kept = unsigned(nearZero.front());
  // The kept entry may come from anywhere on the ramp, for example 0.3, so it is moved to the
  // start as well as given its value.
  ramp.setPositionAtIndex(0.0f, kept);
  ramp.setValueAtIndex(1.0f, kept);
}

}  // namespace

void* KelpraManipNode::creator() { return new KelpraManipNode; }

MStatus KelpraManipNode::initialize() {
  valueEnvelopeObj = MRampAttribute::createCurveRamp("valueEnvelope", "ve");
  addAttribute(valueEnvelopeObj);
  radiusEnvelopeObj = MRampAttribute::createCurveRamp("radiusEnvelope", "re");
  addAttribute(radiusEnvelopeObj);
  fallOffRampObj = MRampAttribute::createCurveRamp("fallOffRamp", "fo");
  addAttribute(fallOffRampObj);
  return MS::kSuccess;
}

// Until `setNode` runs, the filter's node is null and it ignores every event.
void KelpraManipNode::postConstructor() {
  registerForMouseMove();
  tabletFilter.setNode(this);
}

MStatus KelpraManipNode::connectToDependNode(const MObject& node) {
  MPxManipulatorNode::connectToDependNode(node);
  return MS::kSuccess;
}

// Needs `nodeObject` set and `initialize` run first: the attribute objects are static and shared,
// and only this binding ties them to one node.
MStatus KelpraManipNode::initAllRampAttributes() {
  fallOffRampAttr = MRampAttribute(nodeObject, fallOffRampObj);
  radiusEnvelopeAttr = MRampAttribute(nodeObject, radiusEnvelopeObj);
  valueEnvelopeAttr = MRampAttribute(nodeObject, valueEnvelopeObj);
  return MS::kSuccess;
}

MStatus KelpraManipNode::clearRampAttr(MRampAttribute& ramp) {
  // Together with the length test in the loop, this keeps `clearPass` from being handed an empty
  // ramp.
  if (ramp.getNumEntries() <= 1) return MS::kNotImplemented;
  RampEntries e;
  readEntries(ramp, e);
  // Each pass leaves one entry when the host deletes what it is asked to; a pass that deletes
  // nothing ends the clearing instead of repeating forever.
  for (;;) {
    const unsigned before = e.indices.length();
    clearPass(ramp, e);
    const MStatus status = readEntries(ramp, e);
    if (e.indices.length() < 2) return status;
    if (e.indices.length() >= before) return MS::kFailure;
  }
}

MStatus KelpraManipNode::setRampAttrEntries(MString text, MRampAttribute& ramp) {
  STRampEntries groups;
  const MStatus parsed = STPSCtxData::parseRampEntryString(text, groups);
  // Runs before the parse result is looked at, so unreadable text still clears a longer ramp. The
  // status is dropped because a ramp with one entry or none answers kNotImplemented, which is
  // normal here.
  clearRampAttr(ramp);
  if (!parsed) return MS::kFailure;

  RampEntries e;
  const MStatus read = readEntries(ramp, e);
  if (!read) return read;
  // Clearing normally leaves one entry, so the first group overwrites it; adding the group instead
  // would leave that entry in the ramp as an extra point.
  if (e.indices.length() > 0) {
    const unsigned first = unsigned(e.indices[0]);
    ramp.setPositionAtIndex(groups.positions[0], first);
    ramp.setInterpolationAtIndex(MRampAttribute::MInterpolation(groups.interpolations[0]), first);
    ramp.setValueAtIndex(groups.values[0], first);
  } else {
    MFloatArray positions, values;
    MIntArray interps;
    positions.append(groups.positions[0]);
    values.append(groups.values[0]);
    interps.append(groups.interpolations[0]);
    ramp.addEntries(positions, values, interps);
  }
  if (groups.trailingPieces != 0) return MS::kFailure;
  if (groups.values.length() < 2) return MS::kSuccess;

  MFloatArray positions, values;
  MIntArray interps;
  // Starts at 1 because group 0 is already in the ramp: three groups add two entries in one call.
  for (unsigned g = 1; g < groups.values.length(); ++g) {
    positions.append(groups.positions[g]);
    values.append(groups.values[g]);
    interps.append(groups.interpolations[g]);
  }
  MStatus added;
  ramp.addEntries(positions, values, interps, &added);
  return added;
}
