// MItMeshVertex: the vertex iterator, reading the kernel mesh behind its object at every call.
#include <maya/MItMeshVertex.h>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;

namespace {

// Walks the vertices of a mesh with cursor_, and lets the caller move the current one. Reads take
// the const mesh from cursor_.current(s) and stop with its status when there is none. setPosition
// is the one path that writes: it fetches an editable mesh through host::editMeshOf and reports
// the change with host::meshEdited. Neighbour and face lists give both the connectivity queries
// and the boundary test.
void setStatus(MStatus* status, const MStatus& s) {
  if (status) *status = s;
}

}  // namespace

MItMeshVertex::MItMeshVertex(const MObject& polyObject, MStatus* status) {
  setStatus(status, cursor_.attach(polyObject));
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, const MObject&, MStatus* status) {
  setStatus(status, cursor_.attach(polyObject));
}

bool MItMeshVertex::isDone(MStatus* status) const { return cursor_.isDone(status); }
MStatus MItMeshVertex::next() { return cursor_.next(); }
MStatus MItMeshVertex::reset() { return cursor_.reset(); }
int MItMeshVertex::count(MStatus* status) const { return cursor_.count(status); }
int MItMeshVertex::index(MStatus* status) const { return cursor_.index(status); }
MStatus MItMeshVertex::setIndex(int index, int& prevIndex) {
  return cursor_.setIndex(index, prevIndex);
}

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  setStatus(status, s);
  if (!m) return MPoint();
  return cursor_.toSpace(host::toMPoint(m->position(cursor_.at())), space);
}

// The point is brought to object space and tested before editMeshOf is called, so a rejected point
// neither touches the mesh nor reports an edit.
MStatus MItMeshVertex::setPosition(const MPoint& point, MSpace::Space space) {
  MStatus s;
  // The mesh returned here is const and serves only as a check that the cursor stands on a vertex.
  if (!cursor_.current(s)) return s;
  const Vec3d p = host::toVec3d(cursor_.toObject(point, space));
  if (!host::storable(p)) return MStatus(MS::kInvalidParameter, "The point is not finite");
  Mesh* m = host::editMeshOf(cursor_.object());
  m->setPosition(cursor_.at(), p.toFloat());
  // Must follow the write, so that whatever reacts to the edit finds the new position.
  host::meshEdited(cursor_.object());
  return MS::kSuccess;
}

MStatus MItMeshVertex::getNormal(MVector& normal, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  normal = cursor_.normalToSpace(host::toMVector(m->vertexNormal(cursor_.at())), space);
  return MS::kSuccess;
}

MStatus MItMeshVertex::getConnectedVertices(MIntArray& vertexList) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  const auto n = m->neighbours(cursor_.at());
  vertexList.values().assign(n.begin(), n.end());
  return MS::kSuccess;
}

MStatus MItMeshVertex::getConnectedFaces(MIntArray& faceList) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  faceList.values() = m->connectedFaces(cursor_.at());
  return MS::kSuccess;
}

MStatus MItMeshVertex::numConnectedFaces(int& faceCount) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  faceCount = int(m->connectedFaces(cursor_.at()).size());
  return MS::kSuccess;
}

// Each neighbour is joined to this vertex by one edge, so the neighbour count serves as the edge
// count.
MStatus MItMeshVertex::numConnectedEdges(int& edgeCount) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  edgeCount = int(m->neighbours(cursor_.at()).size());
  return MS::kSuccess;
}

// Inside a closed fan of four quads there are 4 edges and 4 faces, giving false; a corner of a
// lone quad has 2 edges and 1 face, giving true. A vertex with neither compares 0 with 0 and is
// not on the boundary.
bool MItMeshVertex::onBoundary(MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  setStatus(status, s);
  if (!m) return false;
  // On a manifold mesh a boundary vertex has more edges than faces.
  return m->neighbours(cursor_.at()).size() > m->connectedFaces(cursor_.at()).size();
}
