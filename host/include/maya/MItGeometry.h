// MItGeometry: walks the points of a geometry (here: meshes), as deformers see them. Works on a
// mesh shape node, a DAG path, a mesh data object, or the mesh in a data handle.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MDataHandle.h>
#include <maya/MMeshCursor.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MItGeometry {
 public:
  // Fails with kInvalidParameter (and is done at once) when the object holds no mesh.
  explicit MItGeometry(const MObject& geometry, MStatus* status = nullptr);
  explicit MItGeometry(const MDagPath& path, MStatus* status = nullptr);
  // The mesh in a data handle; a read-only iterator refuses every write.
  explicit MItGeometry(MDataHandle& dataHandle, bool readOnly = true, MStatus* status = nullptr);
  MItGeometry(MDataHandle& dataHandle, unsigned int groupId, bool readOnly = true,
              MStatus* status = nullptr);

  bool isDone(MStatus* status = nullptr) const;
  MStatus next();
  MStatus reset();
  int count(MStatus* status = nullptr) const;
  int exactCount(MStatus* status = nullptr) const { return count(status); }
  int index(MStatus* status = nullptr) const;

  MPoint position(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
  // Every position, index = vertex id.
  MStatus allPositions(MPointArray& positions, MSpace::Space space = MSpace::kObject) const;
  // Writes every position; the array must hold count() finite points, otherwise nothing changes.
  MStatus setAllPositions(const MPointArray& positions, MSpace::Space space = MSpace::kObject);

 private:
  host::detail::MeshCursor cursor_{host::detail::MeshCursor::Element::Point};
  bool readOnly_ = false;
};
