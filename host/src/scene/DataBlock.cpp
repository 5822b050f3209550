// MDataBlock, MDataHandle, MArrayDataHandle and MArrayDataBuilder over a node's value storage.
#include "scene/Graph.h"

#include "core/NumberFit.h"
#include "scene/MatrixConvert.h"
#include "scene/MeshData.h"
#include "scene/Node.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>

#include <algorithm>
#include <limits>

using host::Attribute;
using host::PlugKey;
using host::Value;

using host::fromMMatrix;
using host::toMMatrix;

namespace {

// Gives code that computes a node access to the node's stored values. A handle holds a node
// pointer, an attribute and a list of indices, and builds a PlugKey from them to reach the
// storage, so it carries no value of its own. Single values requested as input are brought up to
// date with host::evaluate first, while output requests skip that because the value is about to be
// written. Array handles walk a snapshot of element indices, and the builder changes the elements
// on the node itself. Clean marks set here go into node->clean, the set that evaluate tests before
// it pulls anything.
PlugKey keyFrom(const Attribute* attr, const std::vector<int>& indices) {
  PlugKey k;
  k.attr = attr;
  k.indices = indices;
  return k;
}

// Numbers of all widths are stored as double, so this is the one place where numeric reads unpack
// them. A value of another kind, such as a string or matrix, reads as 0.0 instead of failing.
double numberOf(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

// The key of an attribute handed to the data block: top-level or below non-array compounds.
bool keyForAttribute(host::Node* node, const MObject& attrObj, PlugKey& key, MStatus* status) {
  // Membership is tested before the key is built, since a key for another node's attribute would
  // address nothing meaningful here. On failure the key is left as it was and the status is filled
  // in, so callers can return straight away.
  auto* attr = host::objectAs<Attribute>(attrObj);
  if (!node || !attr || !node->hasAttribute(attr)) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Attribute is not on the node");
    return false;
  }
  key = host::keyOf(attr);
  if (status) *status = MS::kSuccess;
  return true;
}

}  // namespace

// ---- MDataHandle

MObject MDataHandle::attribute() const {
  // The handle keeps a raw const pointer, while MObject needs shared ownership. The const_cast is
  // there to reach shared_from_this, which requires that the attribute is already owned by a
  // shared_ptr.
  if (!attr_) return MObject();
  return MObject(const_cast<Attribute*>(attr_)->shared_from_this());
}

namespace {
// Reads the storage as it stands and never evaluates; whoever created the handle had to do that. A
// null node gives a default Value, which the numeric readers turn into 0.
Value handleValue(host::Node* node, const Attribute* attr, const std::vector<int>& indices) {
  if (!node) return {};
  return node->storedValue(keyFrom(attr, indices));
}
}  // namespace

// Tests the stored double before any narrowing, so 0.25 reads as true.
bool MDataHandle::asBool() const { return numberOf(handleValue(node_, attr_, indices_)) != 0.0; }
// Converting a double outside the target's range with a plain cast is undefined in C++, so the
// narrowing readers go through host::fitNumber.
char MDataHandle::asChar() const {
  return host::fitNumber<char>(numberOf(handleValue(node_, attr_, indices_)));
}
short MDataHandle::asShort() const {
  return host::fitNumber<short>(numberOf(handleValue(node_, attr_, indices_)));
}
int MDataHandle::asInt() const {
  return host::fitNumber<int>(numberOf(handleValue(node_, attr_, indices_)));
}
float MDataHandle::asFloat() const {
  return host::fitNumber<float>(numberOf(handleValue(node_, attr_, indices_)));
}
double MDataHandle::asDouble() const { return numberOf(handleValue(node_, attr_, indices_)); }

// Text can be stored as a plain string or wrapped in a StringDataObject, and both forms are read.
// A null object pointer makes the dynamic_cast yield null, so it ends up as an empty MString.
MString MDataHandle::asString() const {
  Value v = handleValue(node_, attr_, indices_);
  if (auto* s = std::get_if<std::string>(&v)) return MString(*s);
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v))
    if (auto* sd = dynamic_cast<host::StringDataObject*>(o->get())) return MString(sd->text);
  return MString();
}

// Anything but a stored Matrix16 gives a default-constructed MMatrix, with no error reported, so
// callers cannot tell the two cases apart from the result.
MMatrix MDataHandle::asMatrix() const {
  Value v = handleValue(node_, attr_, indices_);
  if (auto* m = std::get_if<host::Matrix16>(&v)) return toMMatrix(*m);
  return MMatrix();
}

// Unlike data(), this filters by type: an object that is not mesh data comes back as a null
// MObject. The pointer is tested before hasFn because an object value may hold null.
MObject MDataHandle::asMesh() const {
  Value v = handleValue(node_, attr_, indices_);
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v))
    if (*o && (*o)->hasFn(MFn::kMeshData)) return MObject(*o);
  return MObject();
}

// Stored objects are handed out by shared pointer. A plain string is wrapped in a new
// StringDataObject on each call, so changing that object's text does not change the node's value.
MObject MDataHandle::data() const {
  Value v = handleValue(node_, attr_, indices_);
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v)) return MObject(*o);
  if (auto* s = std::get_if<std::string>(&v)) {
    auto d = std::make_shared<host::StringDataObject>();
    d->text = *s;
    return MObject(d);
  }
  return MObject();
}

namespace {
// Shared by the set overloads. It does nothing for a null handle, which the void overloads have no
// way to report. It neither dirties dependents nor applies the lock and type checks of
// setPlugValue, so it suits writes made during a compute.
void storeHandle(host::Node* node, const Attribute* attr, const std::vector<int>& indices,
                 Value v) {
  if (node && attr) node->storeValue(keyFrom(attr, indices), std::move(v));
}
}  // namespace

// Stored as 1.0 or 0.0 because numberOf recognises only doubles.
void MDataHandle::set(bool value) { storeHandle(node_, attr_, indices_, value ? 1.0 : 0.0); }
void MDataHandle::set(char value) {
  storeHandle(node_, attr_, indices_, static_cast<double>(value));
}
void MDataHandle::set(short value) {
  storeHandle(node_, attr_, indices_, static_cast<double>(value));
}
// An int widens to double without loss, so asInt gets the same number back.
void MDataHandle::set(int value) {
  storeHandle(node_, attr_, indices_, static_cast<double>(value));
}
void MDataHandle::set(float value) {
  storeHandle(node_, attr_, indices_, static_cast<double>(value));
}
void MDataHandle::set(double value) { storeHandle(node_, attr_, indices_, value); }
void MDataHandle::set(const MString& value) {
  storeHandle(node_, attr_, indices_, value.asStdString());
}
void MDataHandle::set(const MMatrix& value) {
  storeHandle(node_, attr_, indices_, fromMMatrix(value));
}

MStatus MDataHandle::set(const MObject& data) {
  if (!node_ || !attr_) return MStatus(MS::kInvalidParameter, "Null data handle");
  if (attr_->kind == host::AttributeKind::typed && attr_->dataType == MFnData::kString) {
    auto* sd = host::objectAs<host::StringDataObject>(data);
    if (!sd) return MStatus(MS::kInvalidParameter, "Expected string data");
    storeHandle(node_, attr_, indices_, sd->text);
    return MS::kSuccess;
  }
  storeHandle(node_, attr_, indices_, data.object());
  return MS::kSuccess;
}

// Steps down one level only: the attribute must be a direct child of this one, so a grandchild
// takes two calls. The indices travel along in the key, so a child of element 3 stays within
// element 3.
MDataHandle MDataHandle::child(const MObject& attribute) const {
  auto* attr = host::objectAs<Attribute>(attribute);
  if (!node_ || !attr_ || !attr || attr->parentAttribute().get() != attr_) return MDataHandle();
  PlugKey k = host::childKey(keyFrom(attr_, indices_), attr);
  // An input handle brings the child up to date before it is read. The flag is passed on to the
  // child handle, so deeper levels behave the same way.
  if (input_) host::evaluate(*node_, k);
  return MDataHandle(node_, attr, k.indices, input_);
}

// Marks this exact key. Children of a compound have their own entries and are not marked with it.
MStatus MDataHandle::setClean() {
  if (!node_) return MStatus(MS::kInvalidParameter, "Null data handle");
  node_->clean.insert(keyFrom(attr_, indices_));
  return MS::kSuccess;
}

// ---- MArrayDataHandle

MArrayDataHandle::MArrayDataHandle(host::Node* node, const host::Attribute* attr,
                                   std::vector<int> indices, bool input)
    : node_(node), attr_(attr), indices_(std::move(indices)), input_(input) {
  // The indices are copied once. Elements added or removed later do not show up in this handle
  // until set() reads them again.
  if (node_) elements_ = node_->existingIndices(keyFrom(attr_, indices_));
}

unsigned int MArrayDataHandle::elementCount(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return static_cast<unsigned int>(elements_.size());
}

// Translates the position into the element's logical index. With elements 2, 5 and 9 and position
// 1, it returns 5. Since 0 is also a valid index, the status is what tells failure apart.
unsigned int MArrayDataHandle::elementIndex(MStatus* status) const {
  if (position_ >= elements_.size()) {
    if (status) *status = MStatus(MS::kFailure, "No current array element");
    return 0;
  }
  if (status) *status = MS::kSuccess;
  return static_cast<unsigned int>(elements_[position_]);
}

// Searches by logical index: with elements 2, 5 and 9, asking for 9 moves to position 2. A missing
// index leaves the position where it was.
MStatus MArrayDataHandle::jumpToElement(unsigned int logicalIndex) {
  auto it = std::find(elements_.begin(), elements_.end(), static_cast<int>(logicalIndex));
  if (it == elements_.end())
    return MStatus(MS::kInvalidParameter, "No array element with that index");
  position_ = static_cast<unsigned int>(it - elements_.begin());
  return MS::kSuccess;
}

// Takes a position in the snapshot, not a logical index, so with elements 2, 5 and 9 the accepted
// range is 0 to 2.
MStatus MArrayDataHandle::jumpToArrayElement(unsigned int physicalIndex) {
  if (physicalIndex >= elements_.size())
    return MStatus(MS::kInvalidParameter, "Array position out of range");
  position_ = physicalIndex;
  return MS::kSuccess;
}

MStatus MArrayDataHandle::next() {
  if (position_ + 1 >= elements_.size()) {
    // Stepping past the last element parks the position at the end, so elementIndex and inputValue
    // then fail instead of repeating the last element. With three elements, next() from position 2
    // sets 3 and returns kFailure.
    position_ = static_cast<unsigned int>(elements_.size());
    return MS::kFailure;
  }
  ++position_;
  return MS::kSuccess;
}

MDataHandle MArrayDataHandle::inputValue(MStatus* status) {
  if (!node_ || position_ >= elements_.size()) {
    if (status) *status = MStatus(MS::kFailure, "No current array element");
    return MDataHandle();
  }
  PlugKey k = host::elementKey(keyFrom(attr_, indices_), elements_[position_]);
  // Elements are evaluated one at a time as they are visited, because inputArrayValue does not
  // evaluate the array up front.
  host::evaluate(*node_, k);
  if (status) *status = MS::kSuccess;
  return MDataHandle(node_, attr_, k.indices, input_);
}

// The element is not evaluated, and the handle is marked as output so that its children are not
// evaluated either. It reaches only elements in the snapshot; new ones come from the builder.
MDataHandle MArrayDataHandle::outputValue(MStatus* status) {
  if (!node_ || position_ >= elements_.size()) {
    if (status) *status = MStatus(MS::kFailure, "No current array element");
    return MDataHandle();
  }
  PlugKey k = host::elementKey(keyFrom(attr_, indices_), elements_[position_]);
  if (status) *status = MS::kSuccess;
  return MDataHandle(node_, attr_, k.indices, false);
}

// With a null node a builder is still returned; its own methods test for the null node.
MArrayDataBuilder MArrayDataHandle::builder(MStatus* status) {
  if (status) *status = node_ ? MStatus() : MStatus(MS::kFailure, "Null array handle");
  return MArrayDataBuilder(node_, attr_, indices_);
}

// The builder argument is not read, because addElement and removeElement have already worked on
// the node. What remains is to refresh the snapshot and go back to the first element; without this
// the handle would keep the old count.
MStatus MArrayDataHandle::set(const MArrayDataBuilder&) {
  if (!node_) return MStatus(MS::kFailure, "Null array handle");
  elements_ = node_->existingIndices(keyFrom(attr_, indices_));
  position_ = 0;
  return MS::kSuccess;
}

MStatus MArrayDataHandle::setClean() {
  if (!node_) return MStatus(MS::kFailure, "Null array handle");
  PlugKey arrayKey = keyFrom(attr_, indices_);
  // The array's own key and its element keys are separate entries in the clean set, so both are
  // needed: the first ends an evaluate of the whole array early, the others serve reads of single
  // elements.
  node_->clean.insert(arrayKey);
  for (int i : elements_) node_->clean.insert(host::elementKey(arrayKey, i));
  return MS::kSuccess;
}

// ---- MArrayDataBuilder

MDataHandle MArrayDataBuilder::addElement(unsigned int index, MStatus* status) {
  // Plug indices are ints, so a larger unsigned value is refused before the cast below could turn
  // it negative.
  if (index > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Array index out of range");
    return MDataHandle();
  }
  if (!node_) {
    if (status) *status = MStatus(MS::kFailure, "Null array builder");
    return MDataHandle();
  }
  PlugKey k = host::elementKey(keyFrom(attr_, indices_), static_cast<int>(index));
  // The element is registered before the caller has written any value to it.
  node_->registerElements(k);
  if (status) *status = MS::kSuccess;
  return MDataHandle(node_, attr_, k.indices, false);
}

// Appends after the last index that existingIndices returns and does not fill gaps. For a null
// node the list is empty, and addElement then reports the failure.
MDataHandle MArrayDataBuilder::addLast(MStatus* status) {
  auto existing = node_ ? node_->existingIndices(keyFrom(attr_, indices_)) : std::vector<int>{};
  // Tested first because adding 1 to the largest int would overflow.
  if (!existing.empty() && existing.back() == std::numeric_limits<int>::max()) {
    if (status) *status = MStatus(MS::kFailure, "No free array index after the last element");
    return MDataHandle();
  }
  // An empty array starts at 0; with elements 0 and 4 the new index is 5.
  unsigned int next = existing.empty() ? 0u : static_cast<unsigned int>(existing.back() + 1);
  return addElement(next, status);
}

// Acts on the node at once. An array handle made earlier keeps the removed index in its snapshot
// until its set() is called.
MStatus MArrayDataBuilder::removeElement(unsigned int index) {
  if (!node_) return MStatus(MS::kFailure, "Null array builder");
  node_->removeElement(host::elementKey(keyFrom(attr_, indices_), static_cast<int>(index)));
  return MS::kSuccess;
}

// Counts what is on the node now, so it can differ from MArrayDataHandle::elementCount, which
// counts a snapshot.
unsigned int MArrayDataBuilder::elementCount(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return node_ ? static_cast<unsigned int>(node_->existingIndices(keyFrom(attr_, indices_)).size())
               : 0u;
}

// ---- MDataBlock

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status) {
  PlugKey k;
  if (!keyForAttribute(node_, attribute, k, status)) return MDataHandle();
  // Has to come before the handle is returned, since the handle's readers only look at the
  // storage.
  host::evaluate(*node_, k);
  return MDataHandle(node_, k.attr, k.indices, true);
}

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status) {
  // A handle pairs the key with node_, so a plug of another node would address the wrong storage.
  if (plug.isNull() || plug.hostNode().get() != node_) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Plug is not on this node");
    return MDataHandle();
  }
  PlugKey k = host::plugKey(plug);
  host::evaluate(*node_, k);
  if (status) *status = MS::kSuccess;
  return MDataHandle(node_, k.attr, k.indices, true);
}

// Does not evaluate: outside a compute that could start computing the very value the caller is
// about to write.
MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status) {
  PlugKey k;
  if (!keyForAttribute(node_, attribute, k, status)) return MDataHandle();
  return MDataHandle(node_, k.attr, k.indices, false);
}

MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status) {
  if (plug.isNull() || plug.hostNode().get() != node_) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Plug is not on this node");
    return MDataHandle();
  }
  PlugKey k = host::plugKey(plug);
  // The plug may name an array element that does not exist yet, so it is registered before it is
  // written.
  node_->registerElements(k);
  if (status) *status = MS::kSuccess;
  return MDataHandle(node_, k.attr, k.indices, false);
}

// Takes the list of elements without evaluating them; MArrayDataHandle::inputValue pulls each one
// when it is visited, so elements that are skipped cost nothing.
MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* status) {
  PlugKey k;
  if (!keyForAttribute(node_, attribute, k, status)) return MArrayDataHandle();
  return MArrayDataHandle(node_, k.attr, k.indices, true);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* status) {
  if (plug.isNull() || plug.hostNode().get() != node_) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Plug is not on this node");
    return MArrayDataHandle();
  }
  if (status) *status = MS::kSuccess;
  // The plug's own indices are kept, so an array nested inside an element of another array is
  // addressed correctly.
  return MArrayDataHandle(node_, plug.hostAttribute().get(), plug.indices(), true);
}

// Starts with the elements that already exist; a compute that needs more adds them through
// builder() and then calls set() on the handle.
MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* status) {
  PlugKey k;
  if (!keyForAttribute(node_, attribute, k, status)) return MArrayDataHandle();
  return MArrayDataHandle(node_, k.attr, k.indices, false);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* status) {
  if (plug.isNull() || plug.hostNode().get() != node_) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Plug is not on this node");
    return MArrayDataHandle();
  }
  if (status) *status = MS::kSuccess;
  return MArrayDataHandle(node_, plug.hostAttribute().get(), plug.indices(), false);
}

MStatus MDataBlock::setClean(const MObject& attribute) {
  PlugKey k;
  // The helper takes an optional status pointer, so a local one is passed to have the error to
  // return.
  MStatus s;
  if (!keyForAttribute(node_, attribute, k, &s)) return s;
  node_->clean.insert(k);
  return MS::kSuccess;
}

// Marks the one plug named, so cleaning one element leaves its siblings as they were.
MStatus MDataBlock::setClean(const MPlug& plug) {
  if (plug.isNull() || plug.hostNode().get() != node_)
    return MStatus(MS::kInvalidParameter, "Plug is not on this node");
  node_->clean.insert(host::plugKey(plug));
  return MS::kSuccess;
}

// Only looks, never evaluates. False is also the answer for an attribute that is not on the node,
// so the status is needed to tell the cases apart. Evaluate does not add the keys of arrays and
// compounds themselves, so one of those can be reported as not clean although its parts are
// current.
bool MDataBlock::isClean(const MObject& attribute, MStatus* status) {
  PlugKey k;
  if (!keyForAttribute(node_, attribute, k, status)) return false;
  return node_->clean.count(k) != 0;
}

bool MDataBlock::isClean(const MPlug& plug, MStatus* status) {
  if (plug.isNull() || plug.hostNode().get() != node_) {
    if (status) *status = MStatus(MS::kInvalidParameter, "Plug is not on this node");
    return false;
  }
  if (status) *status = MS::kSuccess;
  return node_->clean.count(host::plugKey(plug)) != 0;
}
