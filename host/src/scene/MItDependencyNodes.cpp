// MItDependencyNodes over the current scene's node list.
#include "scene/Scene.h"

#include <maya/MItDependencyNodes.h>

// Copies the scene's matching nodes into a list in reset, then walks that list by index, so nodes
// added later appear only after another reset.
MItDependencyNodes::MItDependencyNodes(MFn::Type filter, MStatus* status) {
  MStatus s = reset(filter);
  if (status) *status = s;
}

MStatus MItDependencyNodes::reset(MFn::Type filter) {
  nodes_.clear();
  position_ = 0;
  // kInvalid means no filter; otherwise a node must support the given function set.
  for (auto& n : host::currentScene().nodes())
    if (filter == MFn::kInvalid || n->hasFn(filter)) nodes_.push_back(MObject(n));
  return MS::kSuccess;
}

MStatus MItDependencyNodes::next() {
  // Position stops at the list size, where thisNode returns a null object.
  if (position_ >= nodes_.size()) return MStatus(MS::kFailure, "The iteration is done");
  ++position_;
  return MS::kSuccess;
}

MObject MItDependencyNodes::thisNode(MStatus* status) const {
  if (position_ >= nodes_.size()) {
    if (status) *status = MStatus(MS::kFailure, "The iteration is done");
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  return nodes_[position_];
}
