// MSelectionList: an ordered list of nodes, DAG paths and plugs, filled by name or by handle.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

class MStringArray;

class MSelectionList {
 public:
  enum MergeStrategy { kMergeNormal, kXORWithList, kRemoveFromList };

  MSelectionList() = default;

  // Adds what the text names: a node ("pPlane1"), a full or partial DAG path
  // ("|pPlane1|pPlaneShape1", "pPlane1|pPlaneShape1"), a plug ("pPlane1.translateX",
  // "node.attr[3]"), or every node whose name matches a pattern with '*' and '?'. A name several
  // nodes share adds them all. Fails with kInvalidParameter when nothing matches; the list is
  // then unchanged. Items already in the list are not added twice.
  MStatus add(const MString& matchString, bool searchChildNamespacesToo = false);
  MStatus add(const MObject& object, bool mergeWithExisting = false);
  MStatus add(const MDagPath& path, const MObject& component = MObject::kNullObj,
              bool mergeWithExisting = false);
  MStatus add(const MPlug& plug, bool mergeWithExisting = true);
  MStatus remove(unsigned int index);
  MStatus clear();

  unsigned int length(MStatus* status = nullptr) const {
    return static_cast<unsigned int>(items_.size());
  }
  bool isEmpty(MStatus* status = nullptr) const { return items_.empty(); }

  // The node of item `index` (the end node of a path, the node of a plug).
  MStatus getDependNode(unsigned int index, MObject& node) const;
  // The path of a DAG item; fails for dependency nodes and plugs.
  MStatus getDagPath(unsigned int index, MDagPath& path) const;
  MStatus getDagPath(unsigned int index, MDagPath& path, MObject& component) const;
  // The plug of a plug item.
  MStatus getPlug(unsigned int index, MPlug& plug) const;

  // Names of the items: partial path names for DAG items, node names, "node.attr" for plugs.
  MStatus getSelectionStrings(MStringArray& strings) const;
  MStatus getSelectionStrings(unsigned int index, MStringArray& strings) const;

  // kMergeNormal adds the other list's items that are missing, kXORWithList toggles them,
  // kRemoveFromList removes them.
  MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);
  MStatus merge(const MDagPath& path, const MObject& component,
                MergeStrategy strategy = kMergeNormal);
  bool hasItem(const MObject& object, MStatus* status = nullptr) const;
  bool hasItem(const MDagPath& path, const MObject& component = MObject::kNullObj,
               MStatus* status = nullptr) const;
  bool hasItem(const MPlug& plug, MStatus* status = nullptr) const;

 private:
  struct Item {
    enum class Kind { node, dag, plug } kind = Kind::node;
    MObject node;
    MDagPath path;
    MPlug plug;
    bool operator==(const Item& other) const;
  };
  bool contains(const Item& item) const;
  void append(const Item& item);
  void erase(const Item& item);
  MString itemName(const Item& item) const;

  std::vector<Item> items_;
};
