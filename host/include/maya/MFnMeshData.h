// MFnMeshData: the function set of mesh data objects (MFn::kMeshData), the values that carry
// meshes through plugs and undo snapshots.
#pragma once

#include <maya/MFnData.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class MFnMeshData : public MFnData {
 public:
  MFnMeshData() = default;
  // Attaches to a mesh data object; fails with kInvalidParameter for anything else.
  explicit MFnMeshData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMeshData; }

  // A new mesh data object holding an empty mesh; the function set is attached to it.
  MObject create(MStatus* status = nullptr);
};
