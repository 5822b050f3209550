// DAG nodes: hierarchy links, transform matrices and the mesh shape's geometry.
#include "scene/DagNode.h"

#include "mesh/Mesh.h"
#include "scene/BuiltInTypes.h"
#include "scene/Graph.h"
#include "scene/MeshData.h"

#include <maya/MDataBlock.h>

#include <algorithm>
#include <cmath>

namespace host {

// Looks at the stored value only. A plug that holds no number counts as not intermediate, as does
// a stored 0.
bool DagNode::isIntermediate() const {
  Value v = storedValue(keyOf(dagAttributes().intermediateObject.get()));
  auto* d = std::get_if<double>(&v);
  return d && *d != 0.0;
}

// Moves the node under `parent`, or just detaches it when that is null. The old parent's list
// holds an owning pointer which unlink drops, so the caller must hold one of its own during the
// call.
void DagNode::linkTo(const std::shared_ptr<DagNode>& parent, std::size_t index) {
  unlink();
  parent_ = parent;
  if (!parent) return;
  auto self = std::static_pointer_cast<DagNode>(shared_from_this());
  auto& siblings = parent->children_;
  // `index` counts positions after the node has been removed: in a, b, c, moving a to index 1
  // gives b, a, c. Anything past the end appends.
  if (index > siblings.size()) index = siblings.size();
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), self);
}

// Returns the position the node had among its siblings, which linkTo accepts to put it back there.
// A node without a parent also returns 0, so 0 alone does not prove that it was linked.
std::size_t DagNode::unlink() {
  auto parent = parent_.lock();
  parent_.reset();
  if (!parent) return 0;
  auto& siblings = parent->children_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
  std::size_t index = static_cast<std::size_t>(it - siblings.begin());
  if (it != siblings.end()) siblings.erase(it);
  return index;
}

namespace {

using M4 = Matrix16;

// Points are row vectors, so in multiply(a, b) the transform `a` applies first and `b` second.
M4 multiply(const M4& a, const M4& b) {
  M4 out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
  return out;
}

// With row vectors the offset sits in the last row, indices 12 to 14.
M4 translation(double x, double y, double z) {
  M4 m = identityMatrix16();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

M4 scaling(double x, double y, double z) {
  M4 m = identityMatrix16();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

// Row-vector rotations: p × Rx rotates p about X by `a` radians (counter-clockwise looking
// down the axis).
M4 rotationX(double a) {
  M4 m = identityMatrix16();
  m[5] = std::cos(a);
  m[6] = std::sin(a);
  m[9] = -std::sin(a);
  m[10] = std::cos(a);
  return m;
}

// The sine signs are mirrored compared with X and Z because the cycle runs from Z to X: at 90
// degrees the Z axis (0, 0, 1) maps to (1, 0, 0).
M4 rotationY(double a) {
  M4 m = identityMatrix16();
  m[0] = std::cos(a);
  m[2] = -std::sin(a);
  m[8] = std::sin(a);
  m[10] = std::cos(a);
  return m;
}

M4 rotationZ(double a) {
  M4 m = identityMatrix16();
  m[0] = std::cos(a);
  m[1] = std::sin(a);
  m[4] = -std::sin(a);
  m[5] = std::cos(a);
  return m;
}

}  // namespace

void TransformNode::vector3(const char* name, double out[3]) const {
  auto attr = findAttribute(name);
  // Evaluated, so a translate driven by a connection is current (reading is logically const).
  auto& self = const_cast<TransformNode&>(*this);
  // Each component is zeroed first, so `out` is fully written even when the attribute is missing
  // or a plug yields no number.
  for (int i = 0; i < 3; ++i) {
    out[i] = 0.0;
    if (!attr) continue;
    Value v = evaluatedValue(self, keyOf(attr->children[static_cast<std::size_t>(i)].get()));
    if (auto* d = std::get_if<double>(&v)) out[i] = *d;
  }
}

MStatus TransformNode::setVector3(const char* name, const double value[3]) {
  auto attr = findAttribute(name);
  if (!attr) return MStatus(MS::kInvalidParameter, MString(std::string("No attribute ") + name));
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  // All three locks are checked before anything is stored, so a locked component leaves the whole
  // vector unchanged instead of half set.
  for (int i = 0; i < 3; ++i)
    if (isPlugLocked(keyOf(attr->children[static_cast<std::size_t>(i)].get())))
      return MStatus(MS::kFailure,
                     MString(this->name() + "." +
                             attr->children[static_cast<std::size_t>(i)]->longName + " is locked"));
  for (int i = 0; i < 3; ++i) {
    PlugKey k = keyOf(attr->children[static_cast<std::size_t>(i)].get());
    storeValue(k, value[i]);
    // Announced after the store, once per component, so whatever reacts to the change finds the
    // new value in place.
    plugChanged(*this, k);
  }
  return MS::kSuccess;
}

// Composes, in the order a point meets them: scale about the scale pivot, rotate X, Y, then Z
// about the rotate pivot, translate. Reordering the products changes the result. With scale 2,
// scale pivot 1, no rotation and translate 10 along X, a point at 3 goes to 2, 4, 5 and finally
// 15.
Matrix16 TransformNode::localMatrix() const {
  double t[3], r[3], s[3], rp[3], sp[3];
  vector3("translate", t);
  vector3("rotate", r);
  vector3("scale", s);
  vector3("rotatePivot", rp);
  vector3("scalePivot", sp);
  M4 m = translation(-sp[0], -sp[1], -sp[2]);
  m = multiply(m, scaling(s[0], s[1], s[2]));
  m = multiply(m, translation(sp[0], sp[1], sp[2]));
  m = multiply(m, translation(-rp[0], -rp[1], -rp[2]));
  // The rotate attribute holds degrees, as scripts set it.
  const double toRadians = 3.14159265358979323846 / 180.0;
  m = multiply(m, rotationX(r[0] * toRadians));
  m = multiply(m, rotationY(r[1] * toRadians));
  m = multiply(m, rotationZ(r[2] * toRadians));
  m = multiply(m, translation(rp[0], rp[1], rp[2]));
  m = multiply(m, translation(t[0], t[1], t[2]));
  return m;
}

// The matrix is worked out from the current components at each read, so no stored copy can fall
// behind them. False tells the caller that the key is not handled here.
bool TransformNode::readInternal(const PlugKey& key, Value& value) const {
  if (key.attr != transformAttributes().matrix.get()) return false;
  value = localMatrix();
  return true;
}

// Starts with a mesh object in place, and later assignments happen only after a successful cast,
// so geometry_ is not replaced by null here.
MeshShape::MeshShape(std::shared_ptr<const NodeType> type)
    : DagNode(std::move(type)),
      geometry_(std::make_shared<MeshDataObject>(std::make_shared<Mesh>())) {}

MStatus MeshShape::compute(const MPlug& plug, MDataBlock&) {
  const auto& attrs = meshAttributes();
  PlugKey key = plugKey(plug);
  if (key.attr != attrs.outMesh.get() && key.attr != attrs.worldMesh.get())
    return MS::kUnknownParameter;
  PlugKey in = keyOf(attrs.inMesh.get());
  if (!inputs.count(in)) return MS::kSuccess;  // not driven: the shape keeps its own mesh
  // Pulls the upstream mesh. If the result is not mesh data, the previous geometry stays;
  // otherwise the shape shares the incoming object rather than copying it.
  Value v = evaluatedValue(*this, in);
  if (auto* o = std::get_if<std::shared_ptr<Object>>(&v))
    if (auto data = std::dynamic_pointer_cast<MeshDataObject>(*o)) geometry_ = data;
  // Both outputs show the same geometry, so both are now current.
  clean.insert(keyOf(attrs.outMesh.get()));
  return MS::kSuccess;
}

bool MeshShape::readInternal(const PlugKey& key, Value& value) const {
  const auto& attrs = meshAttributes();
  if (key.attr != attrs.outMesh.get() && key.attr != attrs.worldMesh.get()) return false;
  // Hands out the shape's own data object, not a copy, for either output.
  value = std::static_pointer_cast<Object>(geometry_);
  return true;
}

// Writing an output replaces the shape's geometry. A value without mesh data leaves it as it was,
// yet the write still counts as handled.
bool MeshShape::writeInternal(const PlugKey& key, const Value& value) {
  const auto& attrs = meshAttributes();
  if (key.attr != attrs.outMesh.get() && key.attr != attrs.worldMesh.get()) return false;
  if (auto* o = std::get_if<std::shared_ptr<Object>>(&value))
    if (auto data = std::dynamic_pointer_cast<MeshDataObject>(*o)) geometry_ = data;
  return true;
}

}  // namespace host
