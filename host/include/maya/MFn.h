// MFn: the type codes of everything an MObject can stand for, and of the function sets.
#pragma once

class MFn {
 public:
  // Each code names a kind of object; hasFn() also answers true for every kind a code derives
  // from (a mesh is a shape, a shape is a DAG node, a DAG node is a dependency node ...).
  enum Type {
    kInvalid = 0,
    kBase,
    kNamedObject,
    kDependencyNode,
    kDagNode,
    kWorld,
    kTransform,
    kShape,
    kGeometric,
    kSurface,
    kMesh,
    kCamera,
    kLocator,
    kManipulator,
    kGeometryFilt,
    kScript,
    kPluginDependNode,
    kPluginDeformerNode,
    kPluginLocatorNode,
    kPluginManipulatorNode,
    kPluginShape,
    kData,
    kGeometryData,
    kMeshData,
    kIntArrayData,
    kDoubleArrayData,
    kStringData,
    kNumericData,
    kMatrixData,
    kAttribute,
    kNumericAttribute,
    kTypedAttribute,
    kCompoundAttribute,
    kMatrixAttribute,
    kEnumAttribute,
    kMessageAttribute,
    kPlugin,
    kLast
  };
};
