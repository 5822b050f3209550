// MItMeshVertex: walks the vertices of a mesh (shape node, DAG path or mesh data) in id order.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MMeshCursor.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MItMeshVertex {
 public:
  // Fails with kInvalidParameter (and is done at once) when the object holds no mesh.
  explicit MItMeshVertex(const MObject& polyObject, MStatus* status = nullptr);
  explicit MItMeshVertex(const MDagPath& polyObject, const MObject& component = MObject::kNullObj,
                         MStatus* status = nullptr);

  bool isDone(MStatus* status = nullptr) const;
  MStatus next();
  MStatus reset();
  int count(MStatus* status = nullptr) const;
  int index(MStatus* status = nullptr) const;
  // Moves to vertex `index`; prevIndex receives the former position. Out of range fails and
  // leaves the iterator where it was.
  MStatus setIndex(int index, int& prevIndex);

  MPoint position(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
  // The vertex normal (angle-weighted average of the face normals around the vertex).
  MStatus getNormal(MVector& normal, MSpace::Space space = MSpace::kObject) const;

  // Edge-connected vertices in edge id order; faces using the vertex, ascending.
  MStatus getConnectedVertices(MIntArray& vertexList) const;
  MStatus getConnectedFaces(MIntArray& faceList) const;
  MStatus numConnectedFaces(int& faceCount) const;
  MStatus numConnectedEdges(int& edgeCount) const;
  bool onBoundary(MStatus* status = nullptr) const;

 private:
  host::detail::MeshCursor cursor_{host::detail::MeshCursor::Element::Vertex};
};
