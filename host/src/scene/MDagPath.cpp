// MDagPath over the scene's DAG nodes.
#include "scene/DagNode.h"
#include "scene/MatrixConvert.h"
#include "scene/Scene.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>

using host::toMMatrix;

namespace {

// Represents a DAG path as nodes_, a list of shared node pointers running from just below the
// world down to the path's end. Most queries look at the last node, while names and matrices are
// built by walking the list. Pushing, popping and extending change the list alone, not the scene.
// The list is a snapshot: reparenting or deleting a node does not update it, and isValid() is what
// compares it with the present hierarchy. An empty list is an empty path.
void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// The methods returning this do not test for a stale path; callers who need that must ask
// isValid().
MStatus invalidPath() {
  return MStatus(MS::kInvalidParameter, "The DAG path is empty or no longer valid");
}

}  // namespace

// On failure `path` keeps its former content. The world itself is refused, as it has no place in a
// path.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path) {
  auto dag = host::sharedObjectAs<host::DagNode>(node);
  if (!dag || dag->isWorld()) return MStatus(MS::kInvalidParameter, "Not a DAG node");
  std::vector<std::shared_ptr<host::DagNode>> chain;
  // Climbs from the node to the world and inserts at the front, so a shape s below t below g gives
  // g, t, s.
  for (auto n = dag; n && !n->isWorld(); n = n->parentPtr()) chain.insert(chain.begin(), n);
  path.nodes_ = std::move(chain);
  return MS::kSuccess;
}

// Nodes are followed through a single parent, so there is at most one path. The array is emptied
// even when the call fails.
MStatus MDagPath::getAllPathsTo(const MObject& node, MDagPathArray& paths) {
  MDagPath p;
  MStatus s = getAPathTo(node, p);
  paths.clear();
  if (s) paths.append(p);
  return s;
}

// Takes the list as given, without checking that each node is the parent of the next.
MDagPath MDagPath::fromNodes(std::vector<std::shared_ptr<host::DagNode>> nodes) {
  MDagPath p;
  p.nodes_ = std::move(nodes);
  return p;
}

MStatus MDagPath::set(const MDagPath& other) {
  nodes_ = other.nodes_;
  return MS::kSuccess;
}

MFn::Type MDagPath::apiType(MStatus* status) const {
  setStatus(status, nodes_.empty() ? invalidPath() : MStatus());
  return nodes_.empty() ? MFn::kInvalid : nodes_.back()->apiType();
}

bool MDagPath::hasFn(MFn::Type type, MStatus* status) const {
  setStatus(status, nodes_.empty() ? invalidPath() : MStatus());
  return !nodes_.empty() && nodes_.back()->hasFn(type);
}

// The status is success even for an invalid path; the answer is the return value alone.
bool MDagPath::isValid(MStatus* status) const {
  setStatus(status, MStatus());
  if (nodes_.empty()) return false;
  const host::DagNode* parent = nullptr;
  for (auto& n : nodes_) {
    if (!n->inScene()) return false;
    const host::DagNode* actual = n->parent();
    // The first node must sit directly below the world, and each later one below the node before
    // it. A path g, t fails here once t has been moved under another node.
    if (parent ? actual != parent : !(actual && actual->isWorld())) return false;
    parent = n.get();
  }
  return true;
}

unsigned int MDagPath::length(MStatus* status) const {
  setStatus(status, MStatus());
  return static_cast<unsigned int>(nodes_.size());
}

MObject MDagPath::node(MStatus* status) const {
  if (nodes_.empty()) {
    setStatus(status, invalidPath());
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(nodes_.back());
}

// Searches from the end upwards: a path ending in a transform gives that one, a path ending in a
// shape gives the nearest transform above it.
MObject MDagPath::transform(MStatus* status) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
    if ((*it)->isTransform()) {
      setStatus(status, MStatus());
      return MObject(*it);
    }
  setStatus(status, invalidPath());
  return MObject();
}

unsigned int MDagPath::childCount(MStatus* status) const {
  if (nodes_.empty()) {
    setStatus(status, invalidPath());
    return 0;
  }
  setStatus(status, MStatus());
  return static_cast<unsigned int>(nodes_.back()->children().size());
}

MObject MDagPath::child(unsigned int index, MStatus* status) const {
  // An empty path and an index past the end give the same error.
  if (nodes_.empty() || index >= nodes_.back()->children().size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Child index out of range"));
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(nodes_.back()->children()[index]);
}

MStatus MDagPath::push(const MObject& child) {
  auto dag = host::sharedObjectAs<host::DagNode>(child);
  if (!dag) return MStatus(MS::kInvalidParameter, "Not a DAG node");
  // An empty path can only begin with a direct child of the world, which keeps the list free of
  // gaps.
  bool isChild = nodes_.empty() ? (dag->parent() && dag->parent()->isWorld())
                                : dag->parent() == nodes_.back().get();
  if (!isChild)
    return MStatus(MS::kInvalidParameter,
                   MString(dag->name() + " is not a child of the path's end"));
  nodes_.push_back(dag);
  return MS::kSuccess;
}

// Popping as many nodes as there are leaves an empty path; asking for more fails and changes
// nothing. With three nodes, 3 is accepted and 4 is not.
MStatus MDagPath::pop(unsigned int count) {
  if (count > nodes_.size())
    return MStatus(MS::kInvalidParameter, "Cannot pop more nodes than the path has");
  nodes_.resize(nodes_.size() - count);
  return MS::kSuccess;
}

namespace {
// Intermediate shapes are left out, so shape counts and indices differ from those of childCount()
// and child(). With children transform, intermediate shape, shape A, A is shape 0 but child 2.
std::vector<std::shared_ptr<host::DagNode>> shapesBelow(const host::DagNode& node) {
  std::vector<std::shared_ptr<host::DagNode>> out;
  for (auto& c : node.children())
    if (c->isShape() && !c->isIntermediate()) out.push_back(c);
  return out;
}
}  // namespace

MStatus MDagPath::numberOfShapesDirectlyBelow(unsigned int& count) const {
  count = 0;
  if (nodes_.empty()) return invalidPath();
  count = static_cast<unsigned int>(shapesBelow(*nodes_.back()).size());
  return MS::kSuccess;
}

// Succeeds without change when the end is already a shape. Otherwise exactly one candidate must
// exist; none or several fail and leave the path as it was.
MStatus MDagPath::extendToShape() {
  if (nodes_.empty()) return invalidPath();
  if (nodes_.back()->isShape()) return MS::kSuccess;
  auto shapes = shapesBelow(*nodes_.back());
  if (shapes.size() != 1)
    return MStatus(MS::kInvalidParameter,
                   MString(nodes_.back()->name() + " has " + std::to_string(shapes.size()) +
                           " shapes below it, not one"));
  nodes_.push_back(shapes.front());
  return MS::kSuccess;
}

// Looks below the end node whatever its kind, without the early success extendToShape() gives a
// path already ending in a shape.
MStatus MDagPath::extendToShapeDirectlyBelow(unsigned int index) {
  if (nodes_.empty()) return invalidPath();
  auto shapes = shapesBelow(*nodes_.back());
  if (index >= shapes.size()) return MStatus(MS::kInvalidParameter, "Shape index out of range");
  nodes_.push_back(shapes[index]);
  return MS::kSuccess;
}

MString MDagPath::fullPathName(MStatus* status) const {
  setStatus(status, MStatus());
  std::string out;
  for (auto& n : nodes_) out += "|" + n->name();
  return MString(out);
}

MString MDagPath::partialPathName(MStatus* status) const {
  if (nodes_.empty()) {
    setStatus(status, MStatus());
    return MString();
  }
  setStatus(status, MStatus());
  host::Scene* scene = nodes_.back()->scene();
  // A node outside a scene has nothing to ask for a partial path, so its bare name is given.
  if (!scene) return MString(nodes_.back()->name());
  return MString(scene->partialPathName(*nodes_.back()));
}

namespace {
// Multiplies from the deepest node up: g, t, s gives s * t * g, the order for row vectors, where
// the local matrix applies first. A count of 0 leaves the identity.
MMatrix product(const std::vector<std::shared_ptr<host::DagNode>>& nodes, std::size_t count) {
  MMatrix m;
  for (std::size_t i = count; i-- > 0;) m = m * toMMatrix(nodes[i]->localMatrix());
  return m;
}
}  // namespace

MMatrix MDagPath::inclusiveMatrix(MStatus* status) const {
  setStatus(status, MStatus());
  return product(nodes_, nodes_.size());
}

MMatrix MDagPath::inclusiveMatrixInverse(MStatus* status) const {
  return inclusiveMatrix(status).inverse();
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const {
  setStatus(status, MStatus());
  // The end node is left out, giving the space its own matrix is relative to. The empty test keeps
  // the unsigned size from wrapping around at 0 - 1.
  return product(nodes_, nodes_.empty() ? 0 : nodes_.size() - 1);
}

MMatrix MDagPath::exclusiveMatrixInverse(MStatus* status) const {
  return exclusiveMatrix(status).inverse();
}

// Compares the node pointers in order, so equal names are not enough; two empty paths are equal.
bool MDagPath::operator==(const MDagPath& other) const { return nodes_ == other.nodes_; }
