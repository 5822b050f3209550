// The mesh behind shapes and data objects, and telling the graph about edits.
#include "scene/MeshAccess.h"

#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshData.h"
#include "scene/Scene.h"

#include "mesh/Mesh.h"

namespace host {

// Resolves an MObject to the mesh behind it and tells the dependency graph when that mesh changes.
// A mesh shape with inputs is evaluated through outMesh first, so callers see the upstream result,
// while a mesh data object hands over its mesh directly. In-place edits take three steps in order:
// editMeshOf, the change, then meshEdited. setMeshOf swaps the whole mesh and notifies the graph
// by itself.
std::shared_ptr<MeshDataObject> MeshDataObject::copy() const {
  return std::make_shared<MeshDataObject>(std::make_shared<Mesh>(*mesh));
}

namespace {

// The shape's geometry after evaluating its input (a deformer's output, when connected).
MeshDataObject* evaluatedGeometry(MeshShape& shape) {
  // A shape without inputs holds its own mesh: nothing to evaluate (mesh loops call this per
  // vertex).
  static const PlugKey outMesh = keyOf(meshAttributes().outMesh.get());
  if (!shape.inputs.empty()) evaluate(shape, outMesh);
  return shape.geometry().get();
}

}  // namespace

const Mesh* meshOf(const MObject& object) {
  if (auto* shape = objectAs<MeshShape>(object)) {
    auto* g = evaluatedGeometry(*shape);
    return g ? g->mesh.get() : nullptr;
  }
  if (auto* data = objectAs<MeshDataObject>(object)) return data->mesh.get();
  return nullptr;
}

Mesh* editMeshOf(const MObject& object) {
  if (auto* shape = objectAs<MeshShape>(object)) {
    auto* g = evaluatedGeometry(*shape);
    return g ? g->mesh.get() : nullptr;
  }
  if (auto* data = objectAs<MeshDataObject>(object)) return data->mesh.get();
  return nullptr;
}

void meshEdited(const MObject& object) {
  auto* shape = objectAs<MeshShape>(object);
  if (!shape) return;
  const auto& attrs = meshAttributes();
  // Both outputs are named because the mesh type lists them as depending on inMesh only, not on
  // one another.
  plugChanged(*shape, keyOf(attrs.outMesh.get()));
  dirtyPlug(*shape, keyOf(attrs.worldMesh.get()));
}

MObject createMeshData(std::shared_ptr<Mesh> mesh) {
  // Keeps the rule that a data object's mesh is never null.
  if (!mesh) mesh = std::make_shared<Mesh>();
  return MObject(std::make_shared<MeshDataObject>(std::move(mesh)));
}

MObject createMeshShape(std::shared_ptr<Mesh> mesh, const MObject& parent, MStatus* status) {
  std::shared_ptr<DagNode> parentNode;
  if (!parent.isNull()) {
    parentNode = sharedObjectAs<DagNode>(parent);
    // A transform outside a scene has a null scene(), which is dereferenced below to create the
    // node.
    if (!parentNode || !parentNode->isTransform() || !parentNode->inScene()) {
      if (status)
        *status = MStatus(MS::kInvalidParameter,
                          "The parent of a new mesh must be a transform in the scene");
      return MObject();
    }
  }
  Scene& scene = parentNode ? *parentNode->scene() : currentScene();
  auto node = scene.createNode("mesh", {}, parentNode, status);
  if (!node) return MObject();
  // The cast relies on the "mesh" type's factory making a MeshShape.
  auto shape = std::static_pointer_cast<MeshShape>(node);
  shape->setGeometry(
      std::make_shared<MeshDataObject>(mesh ? std::move(mesh) : std::make_shared<Mesh>()));
  return MObject(node);
}

MStatus setMeshOf(const MObject& object, std::shared_ptr<Mesh> mesh) {
  // Refused before either branch, so a failed call leaves the object's current mesh in place and a
  // data object never ends up with a null one.
  if (!mesh) return MStatus(MS::kInvalidParameter, "No mesh given");
  if (auto* shape = objectAs<MeshShape>(object)) {
    shape->setGeometry(std::make_shared<MeshDataObject>(std::move(mesh)));
    meshEdited(object);
    return MS::kSuccess;
  }
  if (auto* data = objectAs<MeshDataObject>(object)) {
    data->mesh = std::move(mesh);
    return MS::kSuccess;
  }
  return MStatus(MS::kInvalidParameter, "Not a mesh shape or mesh data");
}

bool isMeshShape(const MObject& object) { return objectAs<MeshShape>(object) != nullptr; }

bool isMeshData(const MObject& object) { return objectAs<MeshDataObject>(object) != nullptr; }

}  // namespace host
