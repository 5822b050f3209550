// MItMeshPolygon: the face iterator, reading the kernel mesh behind its object at every call.
#include <maya/MItMeshPolygon.h>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"

using host::Mesh;
using host::Vec3d;

namespace {

// Walks the faces of a mesh with cursor_, which keeps the attached object and the current index.
// Each query asks cursor_.current(s) for the mesh, stops with that status when the pointer is
// null, and otherwise reads the face at cursor_.at(). Positions and normals are converted to the
// requested space as the last step.
void setStatus(MStatus* status, const MStatus& s) {
  if (status) *status = s;
}

}  // namespace

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* status) {
  setStatus(status, cursor_.attach(polyObject));
}

// The component argument is unnamed and unused, so it does not narrow the iteration.
MItMeshPolygon::MItMeshPolygon(const MDagPath& polyObject, const MObject&, MStatus* status) {
  setStatus(status, cursor_.attach(polyObject));
}

bool MItMeshPolygon::isDone(MStatus* status) const { return cursor_.isDone(status); }
MStatus MItMeshPolygon::next() { return cursor_.next(); }
MStatus MItMeshPolygon::reset() { return cursor_.reset(); }
int MItMeshPolygon::count(MStatus* status) const { return cursor_.count(status); }
int MItMeshPolygon::index(MStatus* status) const { return cursor_.index(status); }
MStatus MItMeshPolygon::setIndex(int index, int& prevIndex) {
  return cursor_.setIndex(index, prevIndex);
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  const auto ids = m->faceVertices(cursor_.at());
  vertices.values().assign(ids.begin(), ids.end());
  return MS::kSuccess;
}

unsigned int MItMeshPolygon::polygonVertexCount(MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  setStatus(status, s);
  return m ? unsigned(m->faceVertexCount(cursor_.at())) : 0u;
}

// localIndex counts corners within the face: on a quad 0 to 3 are accepted, while 4 gives
// kInvalidParameter and -1.
int MItMeshPolygon::vertexIndex(int localIndex, MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (m && (localIndex < 0 || localIndex >= m->faceVertexCount(cursor_.at())))
    s = MStatus(MS::kInvalidParameter, "Face-vertex index out of range");
  setStatus(status, s);
  // s is the only guard on this dereference, so current() must leave a failure in s whenever it
  // returns null.
  return s ? m->faceVertices(cursor_.at())[localIndex] : -1;
}

MStatus MItMeshPolygon::getNormal(MVector& normal, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  normal = cursor_.normalToSpace(host::toMVector(m->faceNormal(cursor_.at())), space);
  return MS::kSuccess;
}

// This is the mean of the corner positions, not an area centroid: corners at x = 0, 0, 0 and 4
// give x = 1. The mean is taken first, so only one point is converted.
MPoint MItMeshPolygon::center(MSpace::Space space, MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  setStatus(status, s);
  if (!m) return MPoint();
  Vec3d c;
  for (const int v : m->faceVertices(cursor_.at())) c += Vec3d(m->position(v));
  return cursor_.toSpace(host::toMPoint(c * (1.0 / m->faceVertexCount(cursor_.at()))), space);
}

// A face with n corners splits into n - 2 triangles, so a quad gives 2 and a pentagon 3. No
// triangulation is built.
MStatus MItMeshPolygon::numTriangles(int& triangleCount) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  if (!m) return s;
  triangleCount = m->faceVertexCount(cursor_.at()) - 2;
  return MS::kSuccess;
}
