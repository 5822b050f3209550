// MItMeshPolygon: walks the faces of a mesh (shape node, DAG path or mesh data) in id order.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MMeshCursor.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MItMeshPolygon {
 public:
  // Fails with kInvalidParameter (and is done at once) when the object holds no mesh.
  explicit MItMeshPolygon(const MObject& polyObject, MStatus* status = nullptr);
  explicit MItMeshPolygon(const MDagPath& polyObject, const MObject& component = MObject::kNullObj,
                          MStatus* status = nullptr);

  bool isDone(MStatus* status = nullptr) const;
  MStatus next();
  MStatus reset();
  int count(MStatus* status = nullptr) const;
  int index(MStatus* status = nullptr) const;
  MStatus setIndex(int index, int& prevIndex);

  // The face's vertex ids in order, their number, and the id of its k-th vertex.
  MStatus getVertices(MIntArray& vertices) const;
  unsigned int polygonVertexCount(MStatus* status = nullptr) const;
  int vertexIndex(int localIndex, MStatus* status = nullptr) const;
  // Newell face normal.
  MStatus getNormal(MVector& normal, MSpace::Space space = MSpace::kObject) const;
  // The average of the face's vertex positions.
  MPoint center(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MStatus numTriangles(int& triangleCount) const;

 private:
  host::detail::MeshCursor cursor_{host::detail::MeshCursor::Element::Polygon};
};
