// The active selection's list adjustments.
#include "app/ActiveSelection.h"

#include <algorithm>

#include "scene/Node.h"
#include "scene/Object.h"

namespace host {

// Keeps an ordered list of selected items and edits it by list adjustment mode. Two items match
// when node and component agree and, if either has a valid path, the paths agree too, so one node
// reached by two DAG paths counts as two items. The adjustments look items up with this test,
// while removal by node ignores path and component.
bool SelectionItem::sameAs(const SelectionItem& other) const {
  if (node != other.node || component != other.component) return false;
  if (path.isValid() || other.path.isValid()) return path == other.path;
  return true;
}

void ActiveSelection::adjust(const std::vector<SelectionItem>& items,
                             MGlobal::ListAdjustment mode) {
  auto position = [&](const SelectionItem& item) {
    return std::find_if(items_.begin(), items_.end(),
                        [&](const SelectionItem& s) { return s.sameAs(item); });
  };
  switch (mode) {
    case MGlobal::kReplaceList:
      items_.clear();
      for (const auto& item : items)
        if (position(item) == items_.end()) items_.push_back(item);
      break;
    case MGlobal::kAddToList:
      for (const auto& item : items)
        if (position(item) == items_.end()) items_.push_back(item);
      break;
    // Items already selected are taken out first, then head goes in front in input order: A, B, C
    // with input C, D becomes C, D, A, B.
    case MGlobal::kAddToHeadOfList: {
      std::vector<SelectionItem> head;
      for (const auto& item : items) {
        auto it = position(item);
        if (it != items_.end()) items_.erase(it);
        head.push_back(item);
      }
      items_.insert(items_.begin(), head.begin(), head.end());
      break;
    }
    case MGlobal::kRemoveFromList:
      for (const auto& item : items) {
        auto it = position(item);
        if (it != items_.end()) items_.erase(it);
      }
      break;
    // Items toggle one at a time: with A, B selected, the input B, C leaves A, C.
    case MGlobal::kXORWithList:
      for (const auto& item : items) {
        auto it = position(item);
        if (it != items_.end())
          items_.erase(it);
        else
          items_.push_back(item);
      }
      break;
  }
}

void ActiveSelection::removeNodes(const std::vector<std::shared_ptr<Node>>& nodes) {
  std::erase_if(items_, [&](const SelectionItem& s) {
    Node* n = objectAs<Node>(s.node);
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const auto& gone) { return gone.get() == n; });
  });
}

// Filters a copy and leaves items_ alone, so a stored node that comes back into the scene is
// listed again in its old place.
std::vector<SelectionItem> ActiveSelection::items() const {
  std::vector<SelectionItem> out;
  for (const auto& s : items_) {
    Node* n = objectAs<Node>(s.node);
    if (n && n->inScene()) out.push_back(s);
  }
  return out;
}

SelectionItem selectionItemFor(const MObject& node) {
  SelectionItem item;
  item.node = node;
  if (node.hasFn(MFn::kDagNode)) MDagPath::getAPathTo(node, item.path);
  return item;
}

}  // namespace host
