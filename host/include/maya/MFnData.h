// MFnData: the base of the function sets on data objects (strings, arrays, meshes ...).
#pragma once

#include <maya/MFnBase.h>

class MFnData : public MFnBase {
 public:
  enum Type {
    kInvalid = 0,
    kNumeric,
    kPlugin,
    kPluginGeometry,
    kString,
    kMatrix,
    kStringArray,
    kDoubleArray,
    kFloatArray,
    kIntArray,
    kPointArray,
    kVectorArray,
    kComponentList,
    kMesh,
    kLattice,
    kNurbsCurve,
    kNurbsSurface,
    kSphere,
    kDynArrayAttrs,
    kSubdSurface,
    kAny,
    kLast
  };

  MFnData() = default;
  explicit MFnData(const MObject& object, MStatus* status = nullptr) { attach(object, status); }
  MFn::Type type() const override { return MFn::kData; }
};
