// MFnDagNode and MFnTransform over host::DagNode and host::TransformNode.
#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MatrixConvert.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include <maya/MDagPathArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnTransform.h>

#include <cmath>

using host::toMMatrix;

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus noNode() { return MStatus(MS::kInvalidParameter, "No DAG node attached"); }

host::DagNode* dagOf(const MObject& object) { return host::objectAs<host::DagNode>(object); }

}  // namespace

MFnDagNode::MFnDagNode(const MObject& node, MStatus* status) { setStatus(status, setObject(node)); }

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status) {
  setStatus(status, setObject(path));
}

// The base call checks the type and stores the object. The path is reset before the lookup, so a
// rejected node leaves neither an object nor a path behind.
MStatus MFnDagNode::setObject(const MObject& node) {
  MStatus s = MFnBase::setObject(node);
  path_ = MDagPath();
  if (s) MDagPath::getAPathTo(node, path_);
  return s;
}

// Keeps the caller's path as given instead of looking one up, so getPath() later returns that same
// path. When the node is rejected, path_ becomes empty along with the object.
MStatus MFnDagNode::setObject(const MDagPath& path) {
  MStatus s = MFnBase::setObject(path.node());
  path_ = s ? path : MDagPath();
  return s;
}

MObject MFnDagNode::create(const MString& type, const MObject& parent, MStatus* status) {
  return create(type, MString(), parent, status);
}

// Checks the parent and the type before anything is made, lets the scene build the node, then
// attaches this set to it. Each failure returns a null MObject and leaves the set on the object it
// had.
MObject MFnDagNode::create(const MString& type, const MString& name, const MObject& parent,
                           MStatus* status) {
  std::shared_ptr<host::DagNode> parentNode;
  // A null parent is allowed and leaves parentNode empty. Only an object that is present but is
  // not a DAG node counts as an error.
  if (!parent.isNull()) {
    parentNode = host::sharedObjectAs<host::DagNode>(parent);
    if (!parentNode) {
      setStatus(status, MStatus(MS::kInvalidParameter, "The parent is not a DAG node"));
      return MObject();
    }
  }
  auto type_ = host::nodeTypes().find(type.asStdString());
  // An unknown type name gets past this test, since type_ is then null, and is left to
  // createNode() to report. Only a known type outside the DAG is refused here.
  if (type_ && !type_->isDag()) {
    setStatus(status, MStatus(MS::kInvalidParameter, type + " is not a DAG node type"));
    return MObject();
  }
  // The parent's scene goes before the current one, so a child lands in the scene that holds its
  // parent. Without a parent, or with one that is in no scene, the current scene is used.
  host::Scene& scene =
      parentNode && parentNode->scene() ? *parentNode->scene() : host::currentScene();
  MStatus s;
  auto node = scene.createNode(type.asStdString(), name.asStdString(), parentNode, &s);
  setStatus(status, s);
  if (!node) return MObject();
  // Goes through setObject() rather than assigning object_, so that path_ is renewed together with
  // it.
  setObject(MObject(node));
  return object_;
}

bool MFnDagNode::inModel(MStatus* status) const {
  auto* n = dagOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n && n->inScene();
}

// Looks the path up from the object on each call, so the name comes from the node's present place
// in the graph and not from the path stored when the set was attached.
MString MFnDagNode::fullPathName(MStatus* status) const {
  setStatus(status, dagOf(object_) ? MStatus() : noNode());
  MDagPath p;
  MDagPath::getAPathTo(object_, p);
  return p.fullPathName();
}

MString MFnDagNode::partialPathName(MStatus* status) const {
  setStatus(status, dagOf(object_) ? MStatus() : noNode());
  MDagPath p;
  MDagPath::getAPathTo(object_, p);
  return p.partialPathName();
}

// Prefers the path stored at attach time and looks one up only when that is empty. A detached set
// returns an error and leaves the argument alone.
MStatus MFnDagNode::getPath(MDagPath& path) const {
  if (!dagOf(object_)) return noNode();
  if (path_.length()) {
    path = path_;
    return MS::kSuccess;
  }
  return MDagPath::getAPathTo(object_, path);
}

MDagPath MFnDagNode::dagPath(MStatus* status) const {
  MDagPath p;
  setStatus(status, getPath(p));
  return p;
}

MStatus MFnDagNode::getAllPaths(MDagPathArray& paths) const {
  return MDagPath::getAllPathsTo(object_, paths);
}

// A node has a single parent pointer, so the count is 0 or 1, and parent() accepts index 0 only.
unsigned int MFnDagNode::parentCount(MStatus* status) const {
  auto* n = dagOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n && n->parent() ? 1u : 0u;
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const {
  auto* n = dagOf(object_);
  if (!n || index > 0 || !n->parent()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "No such parent"));
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(n->parentPtr());
}

unsigned int MFnDagNode::childCount(MStatus* status) const {
  auto* n = dagOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? static_cast<unsigned int>(n->children().size()) : 0u;
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const {
  auto* n = dagOf(object_);
  if (!n || index >= n->children().size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Child index out of range"));
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(n->children()[index]);
}

// Looks at the direct parent only, so a grandchild gives false. The status speaks of this set's
// own node: an argument that is not a DAG node gives false with a success status.
bool MFnDagNode::hasChild(const MObject& node, MStatus* status) const {
  auto* n = dagOf(object_);
  auto* c = dagOf(node);
  setStatus(status, n ? MStatus() : noNode());
  return n && c && c->parent() == n;
}

bool MFnDagNode::isChildOf(const MObject& node, MStatus* status) const {
  auto* n = dagOf(object_);
  auto* p = dagOf(node);
  setStatus(status, n ? MStatus() : noNode());
  return n && p && n->parent() == p;
}

bool MFnDagNode::isParentOf(const MObject& node, MStatus* status) const {
  return hasChild(node, status);
}

// The two unnamed parameters have no effect. The same error covers a detached set and a child that
// is not a DAG node.
MStatus MFnDagNode::addChild(MObject& child, unsigned int, bool) {
  auto self = host::sharedObjectAs<host::DagNode>(object_);
  auto* c = dagOf(child);
  if (!self || !c) return noNode();
  // The scene does the reparenting, so a node that is in no scene cannot take children.
  if (!self->scene()) return MStatus(MS::kFailure, MString(self->name() + " is not in the scene"));
  return self->scene()->reparent(*c, self);
}

bool MFnDagNode::isIntermediateObject(MStatus* status) const {
  auto* n = dagOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n && n->isIntermediate();
}

// Writes through the attribute's plug instead of setting a flag on the node, so the change takes
// the same route as other plug values. That route takes a number, hence 1.0 or 0.0.
MStatus MFnDagNode::setIntermediateObject(bool state) {
  auto* n = dagOf(object_);
  if (!n) return noNode();
  return host::setPlugValue(
      host::makePlug(host::sharedObjectAs<host::Node>(object_),
                     host::keyOf(host::dagAttributes().intermediateObject.get())),
      state ? 1.0 : 0.0);
}

MMatrix MFnDagNode::transformationMatrix(MStatus* status) const {
  auto* n = dagOf(object_);
  setStatus(status, n ? MStatus() : noNode());
  return n ? toMMatrix(n->localMatrix()) : MMatrix();
}

// ---- MFnTransform

namespace {

host::TransformNode* transformOf(const MObject& object) {
  return host::objectAs<host::TransformNode>(object);
}

MStatus noTransform() { return MStatus(MS::kInvalidParameter, "No transform attached"); }

// The matrix of everything above the transform.
MMatrix parentMatrix(const MObject& transform) {
  MDagPath p;
  // Without a path the result is the identity, which makes world space and parent space the same
  // for such a transform.
  if (!MDagPath::getAPathTo(transform, p)) return MMatrix();
  return p.exclusiveMatrix();
}

// The node's rotate values are in degrees while MEulerRotation holds radians. getRotation()
// divides by this factor and setRotation() multiplies by it: 90 / 57.29578 is about 1.5708.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

}  // namespace

MFnTransform::MFnTransform(const MObject& node, MStatus* status) {
  setStatus(status, setObject(node));
}

MFnTransform::MFnTransform(const MDagPath& path, MStatus* status) {
  setStatus(status, setObject(path));
}

MVector MFnTransform::getTranslation(MSpace::Space space, MStatus* status) const {
  auto* t = transformOf(object_);
  if (!t) {
    setStatus(status, noTransform());
    return MVector();
  }
  setStatus(status, MStatus());
  double v[3];
  t->vector3("translate", v);
  // For each space other than kWorld the stored values are returned as they are, relative to the
  // parent.
  if (space != MSpace::kWorld) return MVector(v[0], v[1], v[2]);
  // A translation is measured in the parent's space, so the parent's matrix is the one to apply.
  // Under a parent moved by (10, 0, 0), a stored (1, 2, 3) reads as (11, 2, 3). It is multiplied
  // as an MPoint because an MVector would leave out the parent's translation.
  MPoint p = MPoint(v[0], v[1], v[2]) * parentMatrix(object_);
  return MVector(p.x, p.y, p.z);
}

MStatus MFnTransform::setTranslation(const MVector& vector, MSpace::Space space) {
  auto* t = transformOf(object_);
  if (!t) return noTransform();
  MVector local = vector;
  if (space == MSpace::kWorld) {
    // Undoes the step in getTranslation(): world (11, 2, 3) under a parent moved by (10, 0, 0) is
    // stored as (1, 2, 3).
    MPoint p = MPoint(vector.x, vector.y, vector.z) * parentMatrix(object_).inverse();
    local = MVector(p.x, p.y, p.z);
  }
  const double v[3] = {local.x, local.y, local.z};
  return t->setVector3("translate", v);
}

// Reads, adds and writes in one and the same space, so a world offset follows the world axes even
// under a rotated parent. Nothing is written if the read fails.
MStatus MFnTransform::translateBy(const MVector& vector, MSpace::Space space) {
  MStatus s;
  MVector current = getTranslation(space, &s);
  if (!s) return s;
  return setTranslation(current + vector, space);
}

MStatus MFnTransform::getRotation(MEulerRotation& rotation) const {
  auto* t = transformOf(object_);
  if (!t) return noTransform();
  double r[3];
  t->vector3("rotate", r);
  rotation =
      MEulerRotation(r[0] / kDegreesPerRadian, r[1] / kDegreesPerRadian, r[2] / kDegreesPerRadian);
  return MS::kSuccess;
}

MStatus MFnTransform::setRotation(const MEulerRotation& rotation) {
  auto* t = transformOf(object_);
  if (!t) return noTransform();
  // The three stored angles are read back as XYZ by getRotation(). Angles in another order are
  // first turned into the XYZ angles of the same orientation; stored unchanged they would describe
  // a different one.
  MEulerRotation xyz =
      rotation.order == MEulerRotation::kXYZ ? rotation : rotation.reorder(MEulerRotation::kXYZ);
  const double r[3] = {xyz.x * kDegreesPerRadian, xyz.y * kDegreesPerRadian,
                       xyz.z * kDegreesPerRadian};
  return t->setVector3("rotate", r);
}

MStatus MFnTransform::getScale(double scale[3]) const {
  auto* t = transformOf(object_);
  if (!t) return noTransform();
  t->vector3("scale", scale);
  return MS::kSuccess;
}

MStatus MFnTransform::setScale(const double scale[3]) {
  auto* t = transformOf(object_);
  if (!t) return noTransform();
  return t->setVector3("scale", scale);
}

namespace {

// Serves both pivot getters; name is the attribute to read. A detached set gives the origin and an
// error.
MPoint pivot(const MObject& object, const char* name, MSpace::Space space, MStatus* status) {
  auto* t = transformOf(object);
  if (!t) {
    setStatus(status, noTransform());
    return MPoint();
  }
  setStatus(status, MStatus());
  double v[3];
  t->vector3(name, v);
  MPoint p(v[0], v[1], v[2]);
  if (space == MSpace::kWorld) {
    MDagPath path;
    MDagPath::getAPathTo(object, path);
    // A pivot lies in the transform's own space, so it needs the inclusive matrix, whereas a
    // translation needs only the matrix of the parents.
    p = p * path.inclusiveMatrix();
  }
  return p;
}

MStatus setPivot(const MObject& object, const char* name, const MPoint& point,
                 MSpace::Space space) {
  auto* t = transformOf(object);
  if (!t) return noTransform();
  MPoint p = point;
  if (space == MSpace::kWorld) {
    MDagPath path;
    MDagPath::getAPathTo(object, path);
    p = p * path.inclusiveMatrixInverse();
  }
  // A point may come with a w other than 1, and w is dropped on the next line. Dividing it out
  // first keeps the position: (2, 4, 6, 2) becomes (1, 2, 3).
  p.cartesianize();
  const double v[3] = {p.x, p.y, p.z};
  return t->setVector3(name, v);
}

}  // namespace

MPoint MFnTransform::rotatePivot(MSpace::Space space, MStatus* status) const {
  return pivot(object_, "rotatePivot", space, status);
}

// The unnamed bool has no effect; only the pivot attribute itself is written.
MStatus MFnTransform::setRotatePivot(const MPoint& point, MSpace::Space space, bool) {
  return setPivot(object_, "rotatePivot", point, space);
}

MPoint MFnTransform::scalePivot(MSpace::Space space, MStatus* status) const {
  return pivot(object_, "scalePivot", space, status);
}

MStatus MFnTransform::setScalePivot(const MPoint& point, MSpace::Space space, bool) {
  return setPivot(object_, "scalePivot", point, space);
}
