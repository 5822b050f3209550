// The default deformer evaluation: copy the input geometry, deform the copy.
#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshData.h"

#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MPxDeformerNode.h>

// Evaluates deformer outputs element by element: compute copies the input mesh into the output,
// lets deform move the points of that copy through an iterator, and marks the output clean. An
// input and an output belong together when they share the same logical index. The static handles
// here give the shared deformer attributes to compute and to derived nodes.
MObject MPxDeformerNode::input = MObject(host::deformerAttributes().input);
MObject MPxDeformerNode::inputGeom = MObject(host::deformerAttributes().inputGeometry);
MObject MPxDeformerNode::groupId = MObject(host::deformerAttributes().groupId);
MObject MPxDeformerNode::outputGeom = MObject(host::deformerAttributes().outputGeometry);
MObject MPxDeformerNode::envelope = MObject(host::deformerAttributes().envelope);

// Leaves the copied points alone and reports success, so a node that does not override it passes
// its geometry through.
MStatus MPxDeformerNode::deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) {
  return MS::kSuccess;
}

namespace {

// The world matrix of the mesh shape that outputGeometry[index] feeds.
MMatrix outputWorldMatrix(host::Node& node, const host::PlugKey& outputKey) {
  // Only direct connections are examined, and the first mesh with a DAG path wins. An output that
  // feeds just another deformer therefore gets the identity.
  auto range = node.outputs.equal_range(outputKey);
  for (auto i = range.first; i != range.second; ++i) {
    auto dst = i->second.node.lock();
    if (!dst || !dst->hasFn(MFn::kMesh)) continue;
    MDagPath path;
    if (MDagPath::getAPathTo(MObject(dst), path)) return path.inclusiveMatrix();
  }
  return MMatrix();
}

}  // namespace

MStatus MPxDeformerNode::compute(const MPlug& plug, MDataBlock& block) {
  const auto& attrs = host::deformerAttributes();
  host::Node* node = hostNode();
  host::PlugKey key = host::plugKey(plug);
  if (!node || key.attr != attrs.outputGeometry.get()) return MS::kUnknownParameter;
  host::PlugKey arrayKey = host::arrayKeyOf(key);
  // A request for element 3 computes only index 3, while a request for the whole array covers each
  // existing output index.
  std::vector<int> indices =
      key.isElement() ? std::vector<int>{key.indices.back()} : node->existingIndices(arrayKey);

  for (int index : indices) {
    host::PlugKey outKey = host::elementKey(arrayKey, index);
    MDataHandle output = block.outputValue(host::makePlug(plug.hostNode(), outKey));
    MArrayDataHandle inputs = block.inputArrayValue(input);
    // An output index without a matching input is skipped, and its output is neither set nor
    // marked clean.
    if (!inputs.jumpToElement(static_cast<unsigned int>(index))) continue;
    MDataHandle element = inputs.inputValue();
    auto source = host::sharedObjectAs<host::MeshDataObject>(element.child(inputGeom).asMesh());
    if (!source) continue;
    unsigned int group = static_cast<unsigned int>(element.child(groupId).asInt());
    // The copy protects the source, which is needed unchanged if deform fails. It must be in place
    // before the iterator is built on output.
    output.set(MObject(source->copy()));
    MItGeometry iter(output, group, false);
    MStatus s =
        deform(block, iter, outputWorldMatrix(*node, outKey), static_cast<unsigned int>(index));
    // A failed deformation shows the input as it came.
    if (!s) output.set(MObject(source->copy()));
    // Reached after a failed deform too, and compute still returns success, so the caller does not
    // see that failure.
    output.setClean();
  }
  return MS::kSuccess;
}
