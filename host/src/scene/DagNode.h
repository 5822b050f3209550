// DAG nodes: host::DagNode (parent and children), and the built-in transform, mesh shape,
// camera shape and locator.
#pragma once

#include "scene/Node.h"

#include <memory>
#include <vector>

namespace host {

class Mesh;
class MeshDataObject;

class DagNode : public Node {
 public:
  using Node::Node;

  DagNode* parent() const { return parent_.lock().get(); }
  std::shared_ptr<DagNode> parentPtr() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<DagNode>>& children() const { return children_; }
  bool isWorld() const { return apiType() == MFn::kWorld; }
  bool isShape() const { return hasFn(MFn::kShape); }
  bool isTransform() const { return hasFn(MFn::kTransform); }
  bool isIntermediate() const;

  // The node's own matrix (identity for everything but transforms), by rows.
  virtual Matrix16 localMatrix() const { return identityMatrix16(); }

  // Links this node below `parent` at position `index` (end when out of range); unlinks it
  // from its old parent first. Used by the scene.
  void linkTo(const std::shared_ptr<DagNode>& parent,
              std::size_t index = static_cast<std::size_t>(-1));
  // Removes this node from its parent's children; returns its old position.
  std::size_t unlink();

 private:
  std::weak_ptr<DagNode> parent_;
  std::vector<std::shared_ptr<DagNode>> children_;
};

class TransformNode : public DagNode {
 public:
  using DagNode::DagNode;
  // Sp⁻¹ · S · Sp · Rp⁻¹ · R · Rp · T with row vectors; R rotates about X, then Y, then Z
  // (the rotate attribute holds degrees).
  Matrix16 localMatrix() const override;

  void vector3(const char* name, double out[3]) const;
  // Sets the three children of translate, rotate, scale, rotatePivot or scalePivot; fails,
  // changing nothing, when one of them is locked.
  MStatus setVector3(const char* name, const double value[3]);
  bool readInternal(const PlugKey& key, Value& value) const override;
};

// A mesh shape: its geometry (outMesh, worldMesh[...]) is the mesh it holds, or what arrives at
// inMesh when that is connected (a deformer's output).
class MeshShape : public DagNode {
 public:
  // Starts with an empty mesh.
  explicit MeshShape(std::shared_ptr<const NodeType> type);

  std::shared_ptr<MeshDataObject> geometry() const { return geometry_; }
  void setGeometry(std::shared_ptr<MeshDataObject> geometry) { geometry_ = std::move(geometry); }

  MStatus compute(const MPlug& plug, MDataBlock& block) override;
  bool readInternal(const PlugKey& key, Value& value) const override;
  bool writeInternal(const PlugKey& key, const Value& value) override;

 private:
  std::shared_ptr<MeshDataObject> geometry_;
};

// A camera shape: the view's camera reads and writes these fields (world space).
class CameraShape : public DagNode {
 public:
  using DagNode::DagNode;
  double eye[3] = {28.0, 21.0, 28.0};
  double aim[3] = {0.0, 0.0, 0.0};
  double up[3] = {0.0, 1.0, 0.0};
  bool orthographic = false;
  double verticalFieldOfView = 45.0;  // degrees, perspective cameras
  double orthographicWidth = 30.0;    // world units, orthographic cameras
  double nearClip = 0.1;
  double farClip = 10000.0;
};

}  // namespace host
