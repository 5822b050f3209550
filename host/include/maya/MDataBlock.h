// MDataBlock: a node's values as compute() sees them.
#pragma once

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace host {
class Node;
}

class MDataBlock {
 public:
  explicit MDataBlock(host::Node* node) : node_(node) {}

  // The value of an input, evaluated first (its source fetched, or computed). Fails for an
  // attribute the node lacks.
  MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
  MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
  // The place to store an output.
  MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
  MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
  MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* status = nullptr);
  MArrayDataHandle inputArrayValue(const MPlug& plug, MStatus* status = nullptr);
  MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* status = nullptr);
  MArrayDataHandle outputArrayValue(const MPlug& plug, MStatus* status = nullptr);

  MStatus setClean(const MObject& attribute);
  MStatus setClean(const MPlug& plug);
  bool isClean(const MObject& attribute, MStatus* status = nullptr);
  bool isClean(const MPlug& plug, MStatus* status = nullptr);

  host::Node* hostNode() const { return node_; }

 private:
  host::Node* node_ = nullptr;
};
