// MDagPath: a path from the world down to a DAG node, e.g. |pPlane1|pPlaneShape1.
// A path holds its nodes; it turns invalid when one of them is deleted or moved elsewhere.
#pragma once

#include <maya/MFn.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

class MDagPathArray;

namespace host {
class DagNode;
}

class MDagPath {
 public:
  MDagPath() = default;

  // The path to a DAG node (instancing is not supported, so a node has exactly one path).
  // Fails with kInvalidParameter for a null handle or an object that is not a DAG node.
  static MStatus getAPathTo(const MObject& node, MDagPath& path);
  static MStatus getAllPathsTo(const MObject& node, MDagPathArray& paths);

  MStatus set(const MDagPath& other);

  // The end node's kind (kInvalid for an empty path).
  MFn::Type apiType(MStatus* status = nullptr) const;
  bool hasFn(MFn::Type type, MStatus* status = nullptr) const;
  // Non-empty, every node still in the scene and each still the parent of the next.
  bool isValid(MStatus* status = nullptr) const;
  // Number of nodes below the world.
  unsigned int length(MStatus* status = nullptr) const;

  // The end node.
  MObject node(MStatus* status = nullptr) const;
  // The lowest transform of the path (the end node itself when it is a transform).
  MObject transform(MStatus* status = nullptr) const;
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  // Appends a child of the end node.
  MStatus push(const MObject& child);
  // Removes the last `count` nodes.
  MStatus pop(unsigned int count = 1);

  // Shapes directly below the end node, intermediate objects not counted; 0 for a shape.
  MStatus numberOfShapesDirectlyBelow(unsigned int& count) const;
  // A transform with exactly one (non-intermediate) shape below is extended to that shape; a
  // shape stays as it is; anything else fails and leaves the path unchanged.
  MStatus extendToShape();
  MStatus extendToShapeDirectlyBelow(unsigned int index);

  bool isInstanced(MStatus* status = nullptr) const { return false; }
  unsigned int instanceNumber(MStatus* status = nullptr) const { return 0; }

  // "|pPlane1|pPlaneShape1"; "" for an empty path.
  MString fullPathName(MStatus* status = nullptr) const;
  // The shortest suffix of the full path that names only this node, e.g. "pPlaneShape1", or
  // "pPlane1|pPlaneShape1" when another node is also called pPlaneShape1.
  MString partialPathName(MStatus* status = nullptr) const;

  // Object-to-world matrix: the local matrices of the transforms from the end node up to the
  // world, multiplied in that order (row vectors: p × local × parent × ...).
  MMatrix inclusiveMatrix(MStatus* status = nullptr) const;
  MMatrix inclusiveMatrixInverse(MStatus* status = nullptr) const;
  // The same without the end node's own transform.
  MMatrix exclusiveMatrix(MStatus* status = nullptr) const;
  MMatrix exclusiveMatrixInverse(MStatus* status = nullptr) const;

  bool operator==(const MDagPath& other) const;
  bool operator!=(const MDagPath& other) const { return !(*this == other); }

  // Host side: the nodes from the topmost below the world to the end node.
  const std::vector<std::shared_ptr<host::DagNode>>& nodes() const { return nodes_; }
  static MDagPath fromNodes(std::vector<std::shared_ptr<host::DagNode>> nodes);

 private:
  std::vector<std::shared_ptr<host::DagNode>> nodes_;
};
