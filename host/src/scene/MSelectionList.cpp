// MSelectionList: names resolved through the current scene.
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/NamePattern.h"
#include "scene/Scene.h"

#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <algorithm>

// Keeps an ordered list of items, each a node, a DAG path or a plug, and compares two items only
// when their kinds agree. The add overloads turn names and handles into items and pass them to
// append, which drops duplicates. Text is resolved against the current scene when it is added;
// names are produced again from the stored item on request. The merge and hasItem calls rest on
// the same equality, so the kind under which an object was stored matters.
bool MSelectionList::Item::operator==(const Item& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::node: return node == other.node;
    case Kind::dag: return path == other.path;
    case Kind::plug: return plug == other.plug;
  }
  return false;
}

bool MSelectionList::contains(const Item& item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

// A duplicate keeps its first position and is not an error. The search is linear, so adding n
// different items takes about n * n / 2 comparisons.
void MSelectionList::append(const Item& item) {
  if (!contains(item)) items_.push_back(item);
}

void MSelectionList::erase(const Item& item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

MString MSelectionList::itemName(const Item& item) const {
  switch (item.kind) {
    case Item::Kind::node: {
      auto* n = host::objectAs<host::Node>(item.node);
      return n ? MString(n->name()) : MString();
    }
    case Item::Kind::dag: return item.path.partialPathName();
    case Item::Kind::plug: return item.plug.name();
  }
  return MString();
}

// A dot sends the text to the plug lookup before wildcards are considered, so * and ? are expanded
// for node names and paths only. Otherwise all matches are added, and finding none is an error.
MStatus MSelectionList::add(const MString& matchString, bool) {
  const std::string& text = matchString.asStdString();
  host::Scene& scene = host::currentScene();
  if (text.empty()) return MStatus(MS::kInvalidParameter, "Empty object name");
  if (text.find('.') != std::string::npos) {
    MStatus s;
    MPlug plug = scene.findPlug(text, &s);
    if (plug.isNull()) return MStatus(MS::kInvalidParameter, s.errorString());
    return add(plug);
  }
  std::vector<std::shared_ptr<host::Node>> found;
  if (text.find_first_of("*?") != std::string::npos) {
    bool byPath = text.find('|') != std::string::npos;
    // A path pattern that does not start at the root gets a leading wildcard, so grp|ball* becomes
    // *|grp|ball* and can match below other parents.
    std::string pattern = byPath && text.front() != '|' ? "*|" + text : text;
    for (auto& n : scene.nodes()) {
      // Only DAG nodes have a path, and this skip is what makes the static_cast below valid.
      if (byPath && !n->isDag()) continue;
      std::string name =
          byPath ? host::Scene::fullPathName(static_cast<host::DagNode&>(*n)) : n->name();
      if (host::globMatch(pattern, name)) found.push_back(n);
    }
  } else {
    found = scene.findAll(text);
  }
  if (found.empty())
    return MStatus(MS::kInvalidParameter, MString("No object matches name: " + text));
  for (auto& n : found) {
    if (n->isDag()) {
      MDagPath p;
      // One path is taken per node, so a node reachable by several paths is added once.
      MDagPath::getAPathTo(MObject(n), p);
      add(p);
    } else {
      add(MObject(n));
    }
  }
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MObject& object, bool) {
  if (object.isNull()) return MStatus(MS::kInvalidParameter, "Cannot add a null object");
  if (object.hasFn(MFn::kDagNode)) {
    MDagPath p;
    // A DAG node for which no path is found falls through and is stored as a plain node item.
    if (MDagPath::getAPathTo(object, p)) return add(p);
  }
  Item item;
  item.kind = Item::Kind::node;
  item.node = object;
  append(item);
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MDagPath& path, const MObject&, bool) {
  if (!path.length()) return MStatus(MS::kInvalidParameter, "Cannot add an empty DAG path");
  Item item;
  item.kind = Item::Kind::dag;
  item.path = path;
  append(item);
  return MS::kSuccess;
}

MStatus MSelectionList::add(const MPlug& plug, bool) {
  if (plug.isNull()) return MStatus(MS::kInvalidParameter, "Cannot add a null plug");
  Item item;
  item.kind = Item::Kind::plug;
  item.plug = plug;
  append(item);
  return MS::kSuccess;
}

// Later items move down by one, so removing several by index should go from the highest to the
// lowest.
MStatus MSelectionList::remove(unsigned int index) {
  if (index >= items_.size()) return MStatus(MS::kInvalidParameter, "Selection index out of range");
  items_.erase(items_.begin() + index);
  return MS::kSuccess;
}

MStatus MSelectionList::clear() {
  items_.clear();
  return MS::kSuccess;
}

// Works for each kind of item: a path gives the node at its end and a plug gives the node that
// owns it.
MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const {
  if (index >= items_.size()) return MStatus(MS::kInvalidParameter, "Selection index out of range");
  const Item& item = items_[index];
  switch (item.kind) {
    case Item::Kind::node: node = item.node; break;
    case Item::Kind::dag: node = item.path.node(); break;
    case Item::Kind::plug: node = item.plug.node(); break;
  }
  return MS::kSuccess;
}

// The stored kind decides, so a DAG node kept as a plain node item is refused here.
MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path) const {
  if (index >= items_.size()) return MStatus(MS::kInvalidParameter, "Selection index out of range");
  if (items_[index].kind != Item::Kind::dag)
    return MStatus(MS::kInvalidParameter, itemName(items_[index]) + " is not a DAG object");
  path = items_[index].path;
  return MS::kSuccess;
}

// The list keeps no components, so component is set to null, even when the path lookup then fails.
MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& path, MObject& component) const {
  component = MObject();
  return getDagPath(index, path);
}

MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const {
  if (index >= items_.size()) return MStatus(MS::kInvalidParameter, "Selection index out of range");
  if (items_[index].kind != Item::Kind::plug)
    return MStatus(MS::kInvalidParameter, itemName(items_[index]) + " is not a plug");
  plug = items_[index].plug;
  return MS::kSuccess;
}

// Positions match the list: an item whose name cannot be found still adds an empty string.
MStatus MSelectionList::getSelectionStrings(MStringArray& strings) const {
  strings.clear();
  for (auto& item : items_) strings.append(itemName(item));
  return MS::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& strings) const {
  strings.clear();
  if (index >= items_.size()) return MStatus(MS::kInvalidParameter, "Selection index out of range");
  strings.append(itemName(items_[index]));
  return MS::kSuccess;
}

MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy) {
  std::vector<Item> incoming = other.items_;  // `other` may be this list
  for (auto& item : incoming) {
    switch (strategy) {
      case kMergeNormal: append(item); break;
      // Toggles each item: A, B merged with B, C leaves A, C. Merging a list with itself this way
      // empties it.
      case kXORWithList:
        if (contains(item))
          erase(item);
        else
          items_.push_back(item);
        break;
      case kRemoveFromList: erase(item); break;
    }
  }
  return MS::kSuccess;
}

// An empty path fails in add, before the strategy can change this list.
MStatus MSelectionList::merge(const MDagPath& path, const MObject&, MergeStrategy strategy) {
  MSelectionList one;
  MStatus s = one.add(path);
  if (!s) return s;
  return merge(one, strategy);
}

// Plug items are not considered, so a node present only through one of its plugs is not found.
bool MSelectionList::hasItem(const MObject& object, MStatus*) const {
  for (auto& item : items_) {
    if (item.kind == Item::Kind::node && item.node == object) return true;
    if (item.kind == Item::Kind::dag && item.path.node() == object) return true;
  }
  return false;
}

// Compares against path items only; a plain node item for the same object does not match.
bool MSelectionList::hasItem(const MDagPath& path, const MObject&, MStatus*) const {
  Item item;
  item.kind = Item::Kind::dag;
  item.path = path;
  return contains(item);
}

bool MSelectionList::hasItem(const MPlug& plug, MStatus*) const {
  Item item;
  item.kind = Item::Kind::plug;
  item.plug = plug;
  return contains(item);
}
