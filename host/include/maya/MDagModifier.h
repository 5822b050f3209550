// MDagModifier: MDGModifier with DAG creation below a parent and reparenting.
#pragma once

#include <maya/MDGModifier.h>

class MDagModifier : public MDGModifier {
 public:
  using MDGModifier::createNode;
  // A DAG node below `parent` (a transform; null: the world, where a shape gets a transform).
  MObject createNode(const MString& type, const MObject& parent, MStatus* status = nullptr);
  // Moves `node` below `newParent` (null: the world).
  MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
};
