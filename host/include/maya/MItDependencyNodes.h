// MItDependencyNodes: walks the nodes of the current scene in creation order, optionally only
// those of one kind. The list is taken when the iterator is made or reset, so deleting nodes
// while walking is safe.
#pragma once

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

class MItDependencyNodes {
 public:
  // kInvalid: every node.
  explicit MItDependencyNodes(MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
  MStatus reset(MFn::Type filter = MFn::kInvalid);
  bool isDone(MStatus* status = nullptr) const { return position_ >= nodes_.size(); }
  MStatus next();
  // The current node, or a null object when done.
  MObject thisNode(MStatus* status = nullptr) const;
  MObject item(MStatus* status = nullptr) const { return thisNode(status); }

 private:
  std::vector<MObject> nodes_;
  std::size_t position_ = 0;
};
