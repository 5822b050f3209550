// addDeformer / removeDeformer.
#include "scene/Deformers.h"

#include "scene/BuiltInTypes.h"
#include "scene/MeshAccess.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

namespace host {

namespace {

// Lets an error path fill the optional status and return a null object in one statement.
MObject failWith(MStatus* status, MStatus s) {
  if (status) *status = s;
  return MObject();
}

}  // namespace

MObject addDeformer(std::string_view typeName, const MDagPath& meshPath, DeformerRecord* record,
                    MStatus* status) {
  // Extending changes the path, and the caller's own is still needed for the error text.
  MDagPath path = meshPath;
  if (!path.isValid())
    return failWith(status, MStatus(MS::kInvalidParameter, "The mesh path is not valid"));
  if (!path.extendToShape() || !path.hasFn(MFn::kMesh))
    return failWith(status,
                    MStatus(MS::kInvalidParameter, meshPath.partialPathName() + " is not a mesh"));
  auto shape = std::static_pointer_cast<MeshShape>(path.nodes().back());
  auto type = nodeTypes().find(typeName);
  // Checked before a node is created, so a wrong type leaves the scene untouched.
  if (!type || !fnTypeIsA(type->apiType, MFn::kGeometryFilt))
    return failWith(status, MStatus(MS::kInvalidParameter,
                                    MString(std::string(typeName) + " is not a deformer type")));
  Scene& scene = *shape->scene();
  const auto& mesh = meshAttributes();
  const auto& def = deformerAttributes();

  MStatus s;
  auto deformer = scene.createNode(typeName, {}, nullptr, &s);
  if (!deformer) return failWith(status, s);

  // Filled step by step, so that removeDeformer can undo a partly finished setup.
  DeformerRecord r;
  r.deformer = deformer;
  r.shape = shape;
  PlugKey inMeshKey = keyOf(mesh.inMesh.get());
  MPlug source;
  auto existing = shape->inputs.find(inMeshKey);
  if (existing != shape->inputs.end()) {
    // Kept for undo, since the forced connection below replaces it.
    r.previousInput = Connection{existing->second, PlugRef{shape, inMeshKey}};
    source = makePlug(existing->second.node.lock(), existing->second.key);
  } else {
    // Brings the shape's mesh up to date before it is handed over.
    evaluate(*shape, keyOf(mesh.outMesh.get()));
    auto parent = std::static_pointer_cast<DagNode>(shape->parentPtr());
    auto orig = std::static_pointer_cast<MeshShape>(
        scene.createNode("mesh", shape->name() + "Orig", parent, &s));
    if (!orig) {
      scene.deleteNodes({deformer});
      return failWith(status, s);
    }
    // The Orig shape takes the existing mesh object and the shape goes on with a copy, so the two
    // do not share geometry.
    orig->setGeometry(shape->geometry());
    shape->setGeometry(shape->geometry()->copy());
    setPlugValue(makePlug(orig, keyOf(dagAttributes().intermediateObject.get())), 1.0);
    r.orig = orig;
    source = makePlug(orig, keyOf(mesh.outMesh.get()));
  }
  PlugKey inputGeometry = keyOf(def.inputGeometry.get());
  // The input geometry sits below an array element, and connectPlugs refuses a key without an
  // index.
  inputGeometry.indices[0] = 0;
  PlugKey outputGeometry = elementKey(keyOf(def.outputGeometry.get()), 0);
  MStatus c1 = connectPlugs(source, makePlug(deformer, inputGeometry), true);
  // Tried only if the first connection worked; otherwise c2 carries the first error. Force is
  // needed because a driven shape still has its old input.
  MStatus c2 =
      c1 ? connectPlugs(makePlug(deformer, outputGeometry), makePlug(shape, inMeshKey), true) : c1;
  if (!c2) {
    removeDeformer(r);
    return failWith(status, c2);
  }
  meshEdited(MObject(shape));
  if (record) *record = r;
  if (status) *status = MS::kSuccess;
  return MObject(deformer);
}

void removeDeformer(const DeformerRecord& record) {
  if (!record.shape) return;
  Scene* scene = record.shape->scene();
  std::vector<std::shared_ptr<Node>> doomed;
  // Nodes that have already left the scene are not deleted again.
  if (record.deformer && record.deformer->inScene()) doomed.push_back(record.deformer);
  if (record.orig) {
    // Gives back the original mesh object that Orig was holding.
    record.shape->setGeometry(record.orig->geometry());
    if (record.orig->inScene()) doomed.push_back(record.orig);
  }
  if (scene) scene->deleteNodes(doomed);
  // Must follow the deletion: reconnect skips a destination that still has an input, here the
  // deformer's.
  if (record.previousInput) reconnect({*record.previousInput});
  meshEdited(MObject(record.shape));
}

}  // namespace host
