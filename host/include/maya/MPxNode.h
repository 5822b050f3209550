// MPxNode: the base of plug-in dependency nodes: attributes declared in a static initialize
// function, values computed on demand in compute().
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPlug;
class MDataBlock;

namespace host {
class Node;
}

// Makes a new instance of a plug-in class (a node, a command ...).
typedef void* (*MCreatorFunction)();
// Creates and adds the static attributes of a node type.
typedef MStatus (*MInitializeFunction)();

class MPxNode {
 public:
  enum Type {
    kDependNode,
    kLocatorNode,
    kDeformerNode,
    kManipContainer,
    kSurfaceShape,
    kFieldNode,
    kEmitterNode,
    kSpringNode,
    kIkSolverNode,
    kHardwareShader,
    kHwShaderNode,
    kTransformNode,
    kObjectSet,
    kFluidEmitterNode,
    kImagePlaneNode,
    kParticleAttributeMapperNode,
    kCameraSetNode,
    kConstraintNode,
    kManipulatorNode,
    kMotionPathNode,
    kClientDeviceNode,
    kThreadedDeviceNode,
    kAssembly,
    kSkinCluster,
    kGeometryFilter,
    kBlendShape,
    kLast
  };

  MPxNode() = default;
  virtual ~MPxNode() = default;
  MPxNode(const MPxNode&) = delete;
  MPxNode& operator=(const MPxNode&) = delete;

  // Called once the node exists in the scene (thisMObject() works from here on).
  virtual void postConstructor() {}
  // Computes the output `plug` from the inputs in `block`; kUnknownParameter when this node
  // does not compute that plug.
  virtual MStatus compute(const MPlug& plug, MDataBlock& block);
  virtual Type type() const { return kDependNode; }

  MTypeId typeId() const;
  MString typeName() const;
  MString name() const;
  MObject thisMObject() const;

  // Only valid inside the initialize function of a node type being registered; fails otherwise,
  // and for an attribute whose name is taken on the type.
  static MStatus addAttribute(const MObject& attribute);
  // Declares that a change of `whenChanges` makes `isAffected` dirty; both must be attributes
  // of the type being initialized.
  static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);

  // Host side.
  host::Node* hostNode() const { return node_; }
  void setHostNode(host::Node* node) { node_ = node; }

 private:
  host::Node* node_ = nullptr;
};
