// The active selection: objects (nodes, DAG paths) with optional components, in selection order.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>

#include <memory>
#include <vector>

namespace host {

class Node;

struct SelectionItem {
  MObject node;       // the dependency node (for a DAG path, its last node)
  MDagPath path;      // set for DAG nodes
  MObject component;  // null for a whole object

  bool sameAs(const SelectionItem& other) const;
};

class ActiveSelection {
 public:
  // Applies `items` to the selection the way MGlobal's list adjustments do.
  void adjust(const std::vector<SelectionItem>& items, MGlobal::ListAdjustment mode);
  void clear() { items_.clear(); }
  // Drops items whose node is one of `nodes`.
  void removeNodes(const std::vector<std::shared_ptr<Node>>& nodes);
  // The items whose node is still in the scene (deleted nodes drop out of the selection).
  std::vector<SelectionItem> items() const;

 private:
  std::vector<SelectionItem> items_;
};

// The selection item for a node handle: a DAG node gets a path to it.
SelectionItem selectionItemFor(const MObject& node);

}  // namespace host
