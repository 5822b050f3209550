// The common body of the mesh iterators (MItMeshVertex, MItMeshPolygon, MItGeometry): the mesh
// object they walk, the DAG path it was reached by (for world space), and the current index over
// the vertices or faces, re-read from the mesh at every call.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

namespace host {
class Mesh;
}

namespace host::detail {

class MeshCursor {
 public:
  // What the index runs over, which also names it in messages.
  enum class Element { Vertex, Polygon, Point };

  explicit MeshCursor(Element element) : element_(element) {}

  // A mesh shape node (its path is found) or a mesh data object; anything else leaves the
  // cursor on nothing and fails with kInvalidParameter.
  MStatus attach(const MObject& object);
  // The same without looking for a path: the mesh in a data handle has no place in the DAG.
  MStatus attachData(const MObject& object);
  // The mesh shape at the end of the path, a transform with one mesh shape counting as it.
  MStatus attach(const MDagPath& path);

  bool isDone(MStatus* status) const;
  MStatus next();
  MStatus reset();
  int count(MStatus* status) const;
  int index(MStatus* status) const;
  // Moves to `index`; prevIndex receives the former one. Out of range fails and stays put.
  MStatus setIndex(int index, int& prevIndex);

  // The mesh, with the current index on one of its elements; null with the reason otherwise.
  const Mesh* current(MStatus& status) const;
  // current() for writing, through the scene's edit access.
  Mesh* editCurrent(MStatus& status) const;
  // The mesh, or null (and noMesh()) when there is none.
  const Mesh* mesh() const;

  int at() const { return index_; }
  const MObject& object() const { return object_; }
  const MDagPath& path() const { return path_; }
  // World space needs a path; without one (mesh data) world space is object space.
  bool inWorld(MSpace::Space space) const { return space == MSpace::kWorld && path_.isValid(); }

  // An object-space point or normal in `space`, and a point in `space` back in object space.
  MPoint toSpace(const MPoint& point, MSpace::Space space) const;
  MVector normalToSpace(const MVector& normal, MSpace::Space space) const;
  MPoint toObject(const MPoint& point, MSpace::Space space) const;

  static MStatus noMesh();
  MStatus pastEnd() const;

 private:
  int size(const Mesh& mesh) const;

  MObject object_;
  MDagPath path_;
  int index_ = 0;
  Element element_;
};

}  // namespace host::detail
