// Curve ramps: evaluation, and MRampAttribute over the ramp's multi compound attribute.
#include "scene/Ramp.h"

#include "scene/Attribute.h"
#include "scene/Graph.h"
#include "scene/Node.h"

#include <maya/MRampAttribute.h>

#include <kelpra/Limits.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace host {

// Computes the value of a curve ramp from its entries and implements MRampAttribute, which reads
// and edits such entries on a node. A ramp is an array compound attribute whose elements hold a
// position, a value and an interpolation code as children 0, 1 and 2. getValueAtPosition gathers
// the elements with readEntries and hands them to evaluateRamp, which knows nothing of plugs. The
// editing methods check their whole input before the first write. An object whose constructor
// refused the plug keeps a null plug_, which the methods report as unbound.
float evaluateRamp(std::vector<RampEntry> entries, float position) {
  if (entries.empty()) return 0.0f;
  // Entries at the same position are ordered by index, so the result does not depend on the order
  // they came in. The comparison needs finite positions: a NaN would break the ordering the sort
  // relies on.
  std::stable_sort(entries.begin(), entries.end(), [](const RampEntry& a, const RampEntry& b) {
    return a.position < b.position || (a.position == b.position && a.index < b.index);
  });
  // Outside the entries the ramp is flat: it keeps the first value to the left and the last value
  // to the right.
  if (entries.size() == 1 || position <= entries.front().position) return entries.front().value;
  if (position >= entries.back().position) return entries.back().value;
  // Finds the segment that holds the position, stopping at the last pair so that i + 1 stays a
  // valid index. A position exactly on an entry belongs to the segment starting there: with
  // entries at 0, 0.5 and 1, position 0.5 gives i = 1.
  std::size_t i = 0;
  while (i + 2 < entries.size() && position >= entries[i + 1].position) ++i;
  const RampEntry& left = entries[i];
  const RampEntry& right = entries[i + 1];
  double span = static_cast<double>(right.position) - left.position;
  // How far into the segment the position lies, 0 at the left entry and 1 at the right. The test
  // keeps two entries at one position from causing a division by zero.
  double u = span > 0.0 ? (position - left.position) / span : 0.0;
  double v1 = left.value, v2 = right.value;
  // The left entry's code governs the whole segment; the code of the last entry has no effect.
  switch (left.interpolation) {
    case MRampAttribute::kNone: return left.value;
    case MRampAttribute::kSmooth:
      // Eases in and out with zero slope at both ends. Between values 0 and 10 at u = 0.25 it
      // gives 10 * 0.0625 * 2.5 = 1.5625, where linear gives 2.5.
      return static_cast<float>(v1 + (v2 - v1) * u * u * (3.0 - 2.0 * u));
    // A Catmull-Rom curve through the two entries, shaped by one neighbour on each side. At an end
    // of the ramp the missing neighbour is replaced by the nearer entry's value. With values 0 and
    // 10 alone, u = 0.25 gives 2.03125. The curve can go beyond the values it joins.
    case MRampAttribute::kSpline: {
      double v0 = i > 0 ? entries[i - 1].value : v1;
      double v3 = i + 2 < entries.size() ? entries[i + 2].value : v2;
      double u2 = u * u, u3 = u2 * u;
      return static_cast<float>(0.5 * (2.0 * v1 + (-v0 + v2) * u +
                                       (2.0 * v0 - 5.0 * v1 + 4.0 * v2 - v3) * u2 +
                                       (-v0 + 3.0 * v1 - 3.0 * v2 + v3) * u3));
    }
    // Linear, and also the fallback for a code outside the known ones, which can be read from a
    // plug.
    default: return static_cast<float>(v1 + (v2 - v1) * u);
  }
}

}  // namespace host

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus unbound() { return MStatus(MS::kFailure, "The ramp is not bound to a ramp attribute"); }

// A ramp attribute: an array compound whose three children end in _Position, _FloatValue and
// _Interp.
bool isRampAttribute(const host::Attribute* a) {
  // The child count is tested before the children are indexed below.
  if (!a || a->kind != host::AttributeKind::compound || !a->array || a->children.size() != 3)
    return false;
  // The whole name and the order must match, not just the ending, because the rest of the code
  // addresses the children by number.
  return a->children[0]->longName == a->longName + "_Position" &&
         a->children[1]->longName == a->longName + "_FloatValue" &&
         a->children[2]->longName == a->longName + "_Interp";
}

// A value that does not hold a double reads as 0, which as an interpolation code means None.
double number(const host::Value& v) {
  auto* d = std::get_if<double>(&v);
  return d ? *d : 0.0;
}

// Needs a bound ramp plug, since the node and attribute are used without a check. Entries come in
// the order of existingIndices, not sorted by position.
std::vector<host::RampEntry> readEntries(const MPlug& ramp) {
  std::vector<host::RampEntry> out;
  host::Node& node = *ramp.hostNode();
  host::PlugKey arrayKey = host::plugKey(ramp);
  const auto& children = ramp.hostAttribute()->children;
  for (int i : node.existingIndices(arrayKey)) {
    host::PlugKey element = host::elementKey(arrayKey, i);
    host::RampEntry e;
    e.index = i;
    e.position = static_cast<float>(
        number(host::evaluatedValue(node, host::childKey(element, children[0].get()))));
    e.value = static_cast<float>(
        number(host::evaluatedValue(node, host::childKey(element, children[1].get()))));
    e.interpolation = static_cast<int>(
        number(host::evaluatedValue(node, host::childKey(element, children[2].get()))));
    // Dropping these here is what lets evaluateRamp sort safely by position.
    if (!std::isfinite(e.position)) continue;  // set from outside as garbage: left out
    out.push_back(e);
  }
  return out;
}

// The index is the logical one, which stays with an entry when others are deleted, not its rank
// among the existing elements.
MPlug childPlug(const MPlug& ramp, unsigned int index, int child) {
  return ramp.elementByLogicalIndex(index).child(static_cast<unsigned int>(child));
}

bool hasEntry(const MPlug& ramp, unsigned int index) {
  auto existing = ramp.hostNode()->existingIndices(host::plugKey(ramp));
  return std::find(existing.begin(), existing.end(), static_cast<int>(index)) != existing.end();
}

}  // namespace

MRampAttribute::MRampAttribute(const MPlug& plug, MStatus* status) {
  // On refusal plug_ is left null, and that is the mark the other methods test.
  if (plug.isNull() || !plug.isArray() || !isRampAttribute(plug.hostAttribute().get())) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Not a curve ramp plug"));
    return;
  }
  plug_ = plug;
  setStatus(status, MStatus());
}

MRampAttribute::MRampAttribute(const MObject& node, const MObject& attribute, MStatus* status)
    : MRampAttribute(MPlug(node, attribute), status) {}

MObject MRampAttribute::createCurveRamp(const MString& attrLongName, const MString& attrShortName,
                                        MStatus* status) {
  std::string longName = attrLongName.asStdString();
  // The short names of the children are built from this one too: "falloff" with "fo" gives fop,
  // fofv and foi.
  std::string shortName = attrShortName.isEmpty() ? longName : attrShortName.asStdString();
  if (!host::isValidAttributeName(longName) || !host::isValidAttributeName(shortName)) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Invalid attribute name: " + attrLongName));
    return MObject();
  }
  auto ramp = host::makeCompoundAttribute(longName, shortName);
  ramp->array = true;
  ramp->usesArrayDataBuilder = true;
  // The three children must be added in this order and with these endings, or isRampAttribute will
  // refuse the attribute.
  ramp->addChild(host::makeNumericAttribute(longName + "_Position", shortName + "p",
                                            MFnNumericData::kFloat, 0.0));
  ramp->addChild(host::makeNumericAttribute(longName + "_FloatValue", shortName + "fv",
                                            MFnNumericData::kFloat, 0.0));
  // The default of 1 is Linear, the same as in RampEntry. The attribute starts out as a short
  // number and is then turned into an enumeration.
  auto interp = host::makeNumericAttribute(longName + "_Interp", shortName + "i",
                                           MFnNumericData::kShort, 1.0);
  interp->kind = host::AttributeKind::enumeration;
  interp->enumFields = {{"None", 0}, {"Linear", 1}, {"Smooth", 2}, {"Spline", 3}};
  ramp->addChild(interp);
  setStatus(status, MStatus());
  return MObject(ramp);
}

// An unbound object and an empty ramp both return 0; only the status tells them apart.
unsigned int MRampAttribute::getNumEntries(MStatus* status) {
  if (plug_.isNull()) {
    setStatus(status, unbound());
    return 0;
  }
  setStatus(status, MStatus());
  return plug_.numElements();
}

// The four arrays run in parallel: slot k of each describes the same entry. They are cleared
// before the check, so after a failure they are empty rather than holding old data.
void MRampAttribute::getEntries(MIntArray& indexes, MFloatArray& positions, MFloatArray& values,
                                MIntArray& interps, MStatus* status) {
  indexes.clear();
  positions.clear();
  values.clear();
  interps.clear();
  if (plug_.isNull()) {
    setStatus(status, unbound());
    return;
  }
  for (auto& e : readEntries(plug_)) {
    indexes.append(e.index);
    positions.append(e.position);
    values.append(e.value);
    interps.append(e.interpolation);
  }
  setStatus(status, MStatus());
}

void MRampAttribute::addEntries(MFloatArray& positions, MFloatArray& values, MIntArray& interps,
                                MStatus* status) {
  if (plug_.isNull()) return setStatus(status, unbound());
  if (positions.length() != values.length() || positions.length() != interps.length())
    return setStatus(status,
                     MStatus(MS::kInvalidParameter,
                             "Ramp entries need as many positions, values and interpolations"));
  // The checks run over the whole input first, so one bad entry rejects the call before anything
  // has been added.
  for (unsigned int i = 0; i < positions.length(); ++i) {
    if (!std::isfinite(positions[i]) || !std::isfinite(values[i]))
      return setStatus(status, MStatus(MS::kInvalidParameter,
                                       "Ramp positions and values must be finite numbers"));
    if (interps[i] < kNone || interps[i] > kSpline)
      return setStatus(status,
                       MStatus(MS::kInvalidParameter, "Ramp interpolation codes are 0 to 3"));
  }
  if (plug_.isLocked())
    return setStatus(status, MStatus(MS::kFailure, "The ramp " + plug_.name() + " is locked"));
  auto existing = plug_.hostNode()->existingIndices(host::plugKey(plug_));
  if (existing.size() + positions.length() > kelpra::limits::kRampEntries)
    return setStatus(
        status, MStatus(MS::kInvalidParameter, "A ramp holds at most " +
                                                   std::to_string(kelpra::limits::kRampEntries) +
                                                   " entries"));
  // The sum is done in 64 bits because it may pass the largest int. With 2147483645 as the last
  // index two more entries fit and a third is refused.
  if (!existing.empty() &&
      static_cast<long long>(existing.back()) + positions.length() > 0x7fffffffLL)
    return setStatus(status, MStatus(MS::kInvalidParameter, "No free ramp entry indices left"));
  // New entries go after the last existing index, and gaps are not filled: a ramp with indices 0,
  // 1 and 5 gets its next two entries at 6 and 7.
  unsigned int next = existing.empty() ? 0u : static_cast<unsigned int>(existing.back() + 1);
  for (unsigned int i = 0; i < positions.length(); ++i, ++next) {
    childPlug(plug_, next, 0).setValue(positions[i]);
    childPlug(plug_, next, 1).setValue(values[i]);
    childPlug(plug_, next, 2).setValue(interps[i]);
  }
  setStatus(status, MStatus());
}

void MRampAttribute::deleteEntries(MIntArray& indexes, MStatus* status) {
  if (plug_.isNull()) return setStatus(status, unbound());
  // All indices are checked before the first removal, so an unknown one leaves the ramp unchanged.
  for (unsigned int i = 0; i < indexes.length(); ++i)
    if (indexes[i] < 0 || !hasEntry(plug_, static_cast<unsigned int>(indexes[i])))
      return setStatus(status, MStatus(MS::kInvalidParameter, "No ramp entry with that index"));
  if (plug_.isLocked())
    return setStatus(status, MStatus(MS::kFailure, "The ramp " + plug_.name() + " is locked"));
  host::Node& node = *plug_.hostNode();
  host::PlugKey arrayKey = host::plugKey(plug_);
  for (unsigned int i = 0; i < indexes.length(); ++i) {
    // The key of the element overlaps those of its children, which is how the loop below finds a
    // connection into, say, the position of this entry.
    host::PlugKey element = host::elementKey(arrayKey, indexes[i]);
    // Connections into the entry's children go with it.
    for (auto& c : host::connectionsOf(node))
      if (c.destination.node.lock().get() == &node && host::keysOverlap(c.destination.key, element))
        host::disconnectPlugs(host::makePlug(c.source.node.lock(), c.source.key),
                              host::makePlug(plug_.hostNode(), c.destination.key));
    node.removeElement(element);
  }
  // The change is announced once for the whole array, after the last removal.
  host::plugChanged(node, arrayKey);
  setStatus(status, MStatus());
}

namespace {
void setChild(const MPlug& ramp, unsigned int index, int child, double value, MStatus* status) {
  if (ramp.isNull()) return setStatus(status, unbound());
  // addEntries makes entries by writing to unused indices, so without this test a wrong index here
  // could add an entry instead of failing.
  if (!hasEntry(ramp, index))
    return setStatus(status, MStatus(MS::kInvalidParameter, "No ramp entry with that index"));
  if (!std::isfinite(value))
    return setStatus(status, MStatus(MS::kInvalidParameter, "Ramp numbers must be finite"));
  setStatus(status, childPlug(ramp, index, child).setValue(value));
}
}  // namespace

void MRampAttribute::setPositionAtIndex(float position, unsigned int index, MStatus* status) {
  setChild(plug_, index, 0, position, status);
}

void MRampAttribute::setValueAtIndex(float value, unsigned int index, MStatus* status) {
  setChild(plug_, index, 1, value, status);
}

void MRampAttribute::setInterpolationAtIndex(MInterpolation interp, unsigned int index,
                                             MStatus* status) {
  // Checked here because setChild only tests that the number is finite and would accept any code.
  if (interp < kNone || interp > kSpline)
    return setStatus(status, MStatus(MS::kInvalidParameter, "Ramp interpolation codes are 0 to 3"));
  setChild(plug_, index, 2, static_cast<double>(interp), status);
}

void MRampAttribute::getValueAtPosition(float position, float& value, MStatus* status) {
  if (plug_.isNull()) {
    value = 0.0f;
    return setStatus(status, unbound());
  }
  // An empty ramp gives 0 with success, and a position beyond the entries gives the nearest end
  // value.
  value = host::evaluateRamp(readEntries(plug_), position);
  setStatus(status, MStatus());
}
