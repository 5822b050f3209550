// The built-in node types and their static attributes, for host code that reads them directly.
#pragma once

#include "scene/Attribute.h"

#include <memory>

namespace host {

struct DagAttributes {
  std::shared_ptr<Attribute> visibility, intermediateObject;
};
struct TransformAttributes {
  std::shared_ptr<Attribute> translate, rotate, scale, rotatePivot, scalePivot, matrix;
};
struct MeshAttributes {
  std::shared_ptr<Attribute> inMesh, outMesh, worldMesh;
};
// The standard attributes of every deformer: input[i] (inputGeometry, groupId), outputGeometry[i]
// and envelope.
struct DeformerAttributes {
  std::shared_ptr<Attribute> input, inputGeometry, groupId, outputGeometry, envelope;
};

const DagAttributes& dagAttributes();
const TransformAttributes& transformAttributes();
const MeshAttributes& meshAttributes();
const DeformerAttributes& deformerAttributes();

}  // namespace host
