// MFnDagNode: a DAG node's place in the hierarchy, its paths and transformation matrix.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>

class MDagPathArray;

class MFnDagNode : public MFnDependencyNode {
 public:
  static constexpr unsigned int kNextPos = 0xff;

  MFnDagNode() = default;
  explicit MFnDagNode(const MObject& node, MStatus* status = nullptr);
  explicit MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kDagNode; }
  MStatus setObject(const MDagPath& path);
  MStatus setObject(const MObject& node);

  // Creates a DAG node below `parent` (a transform; null: the world, where a shape gets a
  // transform of its own) and attaches to it.
  MObject create(const MString& type, const MObject& parent = MObject::kNullObj,
                 MStatus* status = nullptr);
  MObject create(const MString& type, const MString& name,
                 const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

  // The node is part of the scene (false once deleted).
  bool inModel(MStatus* status = nullptr) const;
  MString fullPathName(MStatus* status = nullptr) const;
  MString partialPathName(MStatus* status = nullptr) const;
  MStatus getPath(MDagPath& path) const;
  MDagPath dagPath(MStatus* status = nullptr) const;
  MStatus getAllPaths(MDagPathArray& paths) const;

  unsigned int parentCount(MStatus* status = nullptr) const;
  // The parent (the world object for a node at the top).
  MObject parent(unsigned int index = 0, MStatus* status = nullptr) const;
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  bool hasChild(const MObject& node, MStatus* status = nullptr) const;
  bool isChildOf(const MObject& node, MStatus* status = nullptr) const;
  bool isParentOf(const MObject& node, MStatus* status = nullptr) const;
  // Moves `child` below this node (a transform), as the scene's reparent does.
  MStatus addChild(MObject& child, unsigned int index = kNextPos, bool keepExistingParents = false);

  bool isInstanced(bool indirect = true, MStatus* status = nullptr) const { return false; }
  bool isIntermediateObject(MStatus* status = nullptr) const;
  MStatus setIntermediateObject(bool state);
  // The node's own local matrix (identity for anything but a transform).
  MMatrix transformationMatrix(MStatus* status = nullptr) const;

 protected:
  MDagPath path_;
};
