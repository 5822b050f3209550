// MPlug over a node's value storage and connections.
#include "scene/Graph.h"

#include "core/NumberFit.h"
#include "scene/MatrixConvert.h"
#include "scene/MeshData.h"
#include "scene/Node.h"

#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include <algorithm>

using host::PlugKey;
using host::Value;

using host::fromMMatrix;
using host::toMMatrix;

namespace {

// Answers plug queries and edits by turning the plug into a PlugKey and looking that key up on its
// node. An attribute, its node and one index per level of the attribute's chain identify a plug,
// and navigation calls build a new key and return a fresh plug. Reads pass through valueOf and
// then convert; writes convert first and go to host::setPlugValue. Connection queries look in the
// node's inputs and outputs. Failures go to the optional status, which callers may leave null, and
// the return value is then a null plug, zero, false or an empty result.
void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus nullPlug() { return MStatus(MS::kInvalidParameter, "The plug is null"); }

}  // namespace

MPlug::MPlug(const MObject& node, const MObject& attribute) {
  auto n = host::sharedObjectAs<host::Node>(node);
  auto a = host::sharedObjectAs<host::Attribute>(attribute);
  // A wrong object type, or an attribute that is not on this node, leaves the plug null rather
  // than half filled, so later methods need only test isNull().
  if (!n || !a || !n->hasAttribute(a.get())) return;
  node_ = n;
  // The indices must be read before the next line moves the pointer out of a.
  indices_ = host::keyOf(a.get()).indices;
  attr_ = std::move(a);
}

MObject MPlug::node(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return node_ ? MObject(node_) : MObject();
}

MObject MPlug::attribute(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return attr_ ? MObject(attr_) : MObject();
}

MString MPlug::name(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  if (isNull()) return MString();
  return MString(node_->name() + "." + host::keyText(host::plugKey(*this)));
}

// Only includeNodeName and useLongNames change the text; the unnamed flags are accepted and
// ignored. keyText takes the opposite sense, asking for short names, hence the negation.
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool, bool useLongNames,
                           MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  if (isNull()) return MString();
  std::string text = host::keyText(host::plugKey(*this), !useLongNames);
  return MString(includeNodeName ? node_->name() + "." + text : text);
}

// Whether a plug is an array or an element depends on its key, not on the attribute alone: one
// array attribute gives an array plug while its last index is -1 and an element plug once that
// index is set.
bool MPlug::isArray(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && host::plugKey(*this).isArrayPlug();
}

bool MPlug::isElement(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && host::plugKey(*this).isElement();
}

// This looks at the attribute's kind, so an array of compounds answers true as well as each of its
// elements.
bool MPlug::isCompound(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && attr_->kind == host::AttributeKind::compound;
}

bool MPlug::isChild(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && attr_->parentAttribute() != nullptr;
}

unsigned int MPlug::logicalIndex(MStatus* status) const {
  if (!isElement()) {
    setStatus(status, MStatus(MS::kFailure, "The plug is not an array element"));
    // Zero is also a valid logical index, so a caller that cannot be sure of the plug has to check
    // the status.
    return 0;
  }
  setStatus(status, MStatus());
  // The last index belongs to the plug's own level; the earlier ones select elements of the
  // compounds above it.
  return static_cast<unsigned int>(indices_.back());
}

// The element does not have to exist: the index is not compared with the node's existing indices,
// so a sparse array can be addressed anywhere.
MPlug MPlug::elementByLogicalIndex(unsigned int index, MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, name() + " is not an array"));
    return MPlug();
  }
  // Keys store indices as int and use negative values for "no element", so anything above the
  // largest int would turn into a different kind of key.
  if (index > 0x7fffffffu) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Array index out of range"));
    return MPlug();
  }
  setStatus(status, MStatus());
  return host::makePlug(node_, host::elementKey(host::plugKey(*this), static_cast<int>(index)));
}

// A physical index counts the existing elements in ascending logical order. With elements 2, 5 and
// 9 in use, physical index 1 gives logical element 5, and 3 is out of range. Creating or removing
// an element can therefore shift the physical index of others.
MPlug MPlug::elementByPhysicalIndex(unsigned int index, MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, name() + " is not an array"));
    return MPlug();
  }
  auto existing = node_->existingIndices(host::plugKey(*this));
  if (index >= existing.size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Physical index out of range"));
    return MPlug();
  }
  setStatus(status, MStatus());
  return host::makePlug(node_, host::elementKey(host::plugKey(*this), existing[index]));
}

namespace {
// The elements of an array plug with a connection at or below them, in index order.
std::vector<int> connectedElements(const host::Node& node, const PlugKey& arrayPlug) {
  std::vector<int> out;
  for (int i : node.existingIndices(arrayPlug)) {
    PlugKey e = host::elementKey(arrayPlug, i);
    bool connected = false;
    // Both directions are searched, because an element counts whether it is driven or drives
    // something. Each element scans all of the node's connections, so the cost grows with elements
    // times connections.
    for (auto& [k, ref] : node.inputs) connected = connected || host::keysOverlap(k, e);
    for (auto& [k, ref] : node.outputs) connected = connected || host::keysOverlap(k, e);
    if (connected) out.push_back(i);
  }
  return out;
}
}  // namespace

// The index counts connected elements only. If 2, 5 and 9 exist and just 5 and 9 are connected,
// index 0 gives element 5.
MPlug MPlug::connectionByPhysicalIndex(unsigned int index, MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, name() + " is not an array"));
    return MPlug();
  }
  auto connected = connectedElements(*node_, host::plugKey(*this));
  if (index >= connected.size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Connection index out of range"));
    return MPlug();
  }
  setStatus(status, MStatus());
  return host::makePlug(node_, host::elementKey(host::plugKey(*this), connected[index]));
}

unsigned int MPlug::numElements(MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, "The plug is not an array"));
    return 0;
  }
  setStatus(status, MStatus());
  return static_cast<unsigned int>(node_->existingIndices(host::plugKey(*this)).size());
}

unsigned int MPlug::numConnectedElements(MStatus* status) const {
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, "The plug is not an array"));
    return 0;
  }
  setStatus(status, MStatus());
  return static_cast<unsigned int>(connectedElements(*node_, host::plugKey(*this)).size());
}

unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status) const {
  // Clearing comes before the check, so a failed call does not leave the caller with old indices.
  indices.clear();
  if (!isArray()) {
    setStatus(status, MStatus(MS::kFailure, "The plug is not an array"));
    return 0;
  }
  for (int i : node_->existingIndices(host::plugKey(*this))) indices.append(i);
  setStatus(status, MStatus());
  return indices.length();
}

MPlug MPlug::array(MStatus* status) const {
  if (!isElement()) {
    setStatus(status, MStatus(MS::kFailure, "The plug is not an array element"));
    return MPlug();
  }
  setStatus(status, MStatus());
  return host::makePlug(node_, host::arrayKeyOf(host::plugKey(*this)));
}

// A valid plug without children reports 0 with a success status; only a null plug is an error.
unsigned int MPlug::numChildren(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return isNull() ? 0u : static_cast<unsigned int>(attr_->children.size());
}

MPlug MPlug::child(unsigned int index, MStatus* status) const {
  if (isNull() || index >= attr_->children.size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Child index out of range"));
    return MPlug();
  }
  setStatus(status, MStatus());
  // The child key is built from this plug's key, so the element indices chosen above the child are
  // kept.
  return host::makePlug(node_, host::childKey(host::plugKey(*this), attr_->children[index].get()));
}

MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
  auto* a = host::objectAs<host::Attribute>(attribute);
  if (isNull() || !a) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Not a child attribute"));
    return MPlug();
  }
  // Matching is by attribute identity among direct children only, so a grandchild is refused. The
  // index overload then builds the plug.
  for (unsigned int i = 0; i < attr_->children.size(); ++i)
    if (attr_->children[i].get() == a) return child(i, status);
  setStatus(status, MStatus(MS::kInvalidParameter, "Not a child attribute"));
  return MPlug();
}

MPlug MPlug::parent(MStatus* status) const {
  if (isNull() || !attr_->parentAttribute()) {
    setStatus(status, MStatus(MS::kFailure, "The plug has no compound parent"));
    return MPlug();
  }
  PlugKey k = host::plugKey(*this);
  PlugKey p;
  p.attr = attr_->parentAttribute().get();
  // Dropping the last index removes the child's own level. For a[3].b[2] the indices are {3, 2}
  // and the parent gets {3}, which is a[3]: the step leads to the compound element, not to the
  // array plug a[3].b, which array() returns.
  p.indices.assign(k.indices.begin(), k.indices.end() - 1);
  setStatus(status, MStatus());
  return host::makePlug(node_, p);
}

namespace {

// Common entry for the typed getters. It asks for the evaluated value, not the raw stored one, and
// reports only whether the plug was null; each caller judges the type.
Value valueOf(const MPlug& plug, MStatus* status) {
  if (plug.isNull()) {
    if (status) *status = MStatus(MS::kInvalidParameter, "The plug is null");
    return {};
  }
  if (status) *status = MS::kSuccess;
  return host::evaluatedValue(*plug.hostNode(), host::plugKey(plug));
}

double numberOf(const MPlug& plug, MStatus* status) {
  Value v = valueOf(plug, status);
  if (auto* d = std::get_if<double>(&v)) return *d;
  // The status is replaced only if it still says success, so the null-plug error from valueOf is
  // kept.
  if (status && *status)
    *status = MStatus(MS::kInvalidParameter, plug.name() + " does not hold a number");
  return 0.0;
}

}  // namespace

// Any nonzero number is true, so 0.25 reads as true although asInt would not keep the fraction.
bool MPlug::asBool(MStatus* status) const { return numberOf(*this, status) != 0.0; }
// Narrowing goes through fitNumber because a plain cast of a double outside the target integer's
// range is undefined in C++.
char MPlug::asChar(MStatus* status) const { return host::fitNumber<char>(numberOf(*this, status)); }
short MPlug::asShort(MStatus* status) const {
  return host::fitNumber<short>(numberOf(*this, status));
}
int MPlug::asInt(MStatus* status) const { return host::fitNumber<int>(numberOf(*this, status)); }
float MPlug::asFloat(MStatus* status) const {
  return host::fitNumber<float>(numberOf(*this, status));
}
double MPlug::asDouble(MStatus* status) const { return numberOf(*this, status); }

MString MPlug::asString(MStatus* status) const {
  Value v = valueOf(*this, status);
  if (auto* s = std::get_if<std::string>(&v)) return MString(*s);
  // An empty value reads as an empty string and leaves the status from valueOf alone, so an unset
  // string plug is not an error.
  if (std::holds_alternative<std::monostate>(v)) return MString();
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v))
    if (auto* sd = dynamic_cast<host::StringDataObject*>(o->get())) return MString(sd->text);
  // Numbers are formatted as text instead of being refused; MString's += does the formatting.
  if (auto* d = std::get_if<double>(&v)) {
    MString out;
    out += *d;
    return out;
  }
  if (status && *status)
    *status = MStatus(MS::kInvalidParameter, name() + " does not hold a string");
  return MString();
}

MObject MPlug::asMObject(MStatus* status) const {
  Value v = valueOf(*this, status);
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v)) return MObject(*o);
  if (auto* s = std::get_if<std::string>(&v)) {
    // Plain strings are wrapped in a new data object on each call, so changing the returned object
    // does not write back to the plug.
    auto d = std::make_shared<host::StringDataObject>();
    d->text = *s;
    return MObject(d);
  }
  return MObject();
}

// A value that is not a matrix gives a default MMatrix; the status speaks only for the read
// itself.
MMatrix MPlug::asMatrix(MStatus* status) const {
  Value v = valueOf(*this, status);
  if (auto* m = std::get_if<host::Matrix16>(&v)) return toMMatrix(*m);
  return MMatrix();
}

// Numbers of every width are stored as double, so the numeric overloads all widen here and the
// attribute's own type is applied later, in Node::storeValue for values that reach it.
MStatus MPlug::setValue(bool value) { return host::setPlugValue(*this, value ? 1.0 : 0.0); }
MStatus MPlug::setValue(char value) {
  return host::setPlugValue(*this, static_cast<double>(value));
}
MStatus MPlug::setValue(short value) {
  return host::setPlugValue(*this, static_cast<double>(value));
}
MStatus MPlug::setValue(int value) { return host::setPlugValue(*this, static_cast<double>(value)); }
MStatus MPlug::setValue(float value) {
  return host::setPlugValue(*this, static_cast<double>(value));
}
MStatus MPlug::setValue(double value) { return host::setPlugValue(*this, value); }
MStatus MPlug::setValue(const MString& value) {
  return host::setPlugValue(*this, value.asStdString());
}
MStatus MPlug::setValue(const MObject& data) { return host::setPlugValue(*this, data.object()); }
MStatus MPlug::setValue(const MMatrix& value) {
  return host::setPlugValue(*this, fromMMatrix(value));
}

bool MPlug::isDestination(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  // The key must match exactly: a connection into a child or an element does not make the plug
  // above it a destination.
  return !isNull() && node_->inputs.count(host::plugKey(*this)) != 0;
}

bool MPlug::isSource(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && node_->outputs.count(host::plugKey(*this)) != 0;
}

// When the first test is false, isSource writes the status again, with the same result because
// both derive it from isNull().
bool MPlug::isConnected(MStatus* status) const { return isDestination(status) || isSource(status); }

// The caller's array is replaced, not extended. With both flags set, the source comes first and
// the destinations follow.
bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const {
  plugs.clear();
  setStatus(status, isNull() ? nullPlug() : MStatus());
  if (isNull()) return false;
  PlugKey k = host::plugKey(*this);
  if (asDst) {
    auto it = node_->inputs.find(k);
    // Connections hold weak node references, so an end whose node has gone is skipped.
    if (it != node_->inputs.end())
      if (auto src = it->second.node.lock()) plugs.append(host::makePlug(src, it->second.key));
  }
  if (asSrc) {
    auto range = node_->outputs.equal_range(k);
    for (auto i = range.first; i != range.second; ++i)
      if (auto dst = i->second.node.lock()) plugs.append(host::makePlug(dst, i->second.key));
  }
  return plugs.length() > 0;
}

MPlug MPlug::source(MStatus* status) const {
  MPlugArray plugs;
  // To find its source, the plug is looked up as a destination. The inputs map holds one entry per
  // key, so there is at most one result.
  connectedTo(plugs, true, false, status);
  return plugs.length() ? plugs[0] : MPlug();
}

bool MPlug::destinations(MPlugArray& plugs, MStatus* status) const {
  return connectedTo(plugs, false, true, status);
}

bool MPlug::isLocked(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  // The node also checks the plugs above this one, so a plug can be locked without a lock of its
  // own.
  return !isNull() && node_->isPlugLocked(host::plugKey(*this));
}

MStatus MPlug::setLocked(bool locked) {
  if (isNull()) return nullPlug();
  // Only this plug's own lock changes; after unlocking, it still reads as locked while a plug
  // above it is locked.
  node_->setPlugLocked(host::plugKey(*this), locked);
  return MS::kSuccess;
}

bool MPlug::isKeyable(MStatus* status) const {
  setStatus(status, isNull() ? nullPlug() : MStatus());
  return !isNull() && attr_->keyable;
}

bool MPlug::operator==(const MPlug& other) const {
  // Nodes and attributes compare by identity and the indices must match, so a[1] and a[2] differ,
  // while two default plugs are equal.
  return node_ == other.node_ && attr_ == other.attr_ && indices_ == other.indices_;
}
