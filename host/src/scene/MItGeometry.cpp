// MItGeometry: the point iterator deformers use, over the kernel mesh behind its object.
#include <maya/MItGeometry.h>

#include <string>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;

namespace {

// Reads and moves mesh points, one at a time through a cursor or all at once through point arrays.
// Each constructor attaches the cursor, which then supplies the current vertex, its mesh and the
// conversion between spaces. The setters refuse when the iterator is read-only; otherwise they
// store object-space points and report the change through meshEdited.
MStatus readOnly() { return MStatus(MS::kFailure, "The geometry iterator is read-only"); }

void setStatus(MStatus* status, const MStatus& s) {
  if (status) *status = s;
}

}  // namespace

MItGeometry::MItGeometry(const MObject& geometry, MStatus* status) {
  setStatus(status, cursor_.attach(geometry));
}

MItGeometry::MItGeometry(const MDagPath& path, MStatus* status) {
  setStatus(status, cursor_.attach(path));
}

MItGeometry::MItGeometry(MDataHandle& dataHandle, bool readOnlyHandle, MStatus* status)
    : readOnly_(readOnlyHandle) {
  setStatus(status, cursor_.attachData(dataHandle.data()));
}

// The unsigned argument is ignored, so this behaves exactly like the constructor above.
MItGeometry::MItGeometry(MDataHandle& dataHandle, unsigned int, bool readOnlyHandle,
                         MStatus* status)
    : MItGeometry(dataHandle, readOnlyHandle, status) {}

bool MItGeometry::isDone(MStatus* status) const { return cursor_.isDone(status); }
MStatus MItGeometry::next() { return cursor_.next(); }
MStatus MItGeometry::reset() { return cursor_.reset(); }
int MItGeometry::count(MStatus* status) const { return cursor_.count(status); }
int MItGeometry::index(MStatus* status) const { return cursor_.index(status); }

MPoint MItGeometry::position(MSpace::Space space, MStatus* status) const {
  MStatus s;
  const Mesh* m = cursor_.current(s);
  setStatus(status, s);
  if (!m) return MPoint();
  return cursor_.toSpace(host::toMPoint(m->position(cursor_.at())), space);
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space space) {
  // Tested first, so a read-only iterator never asks for an editable mesh.
  if (readOnly_) return readOnly();
  MStatus s;
  Mesh* m = cursor_.editCurrent(s);
  if (!m) return s;
  const Vec3d p = host::toVec3d(cursor_.toObject(point, space));
  // Checked before narrowing to float and storing, so a rejected point leaves the vertex as it
  // was.
  if (!host::storable(p)) return MStatus(MS::kInvalidParameter, "The point is not finite");
  m->setPosition(cursor_.at(), p.toFloat());
  host::meshEdited(cursor_.object());
  return MS::kSuccess;
}

MStatus MItGeometry::allPositions(MPointArray& positions, MSpace::Space space) const {
  const Mesh* m = cursor_.mesh();
  if (!m) return cursor_.noMesh();
  const bool world = cursor_.inWorld(space);
  // Fetched once for the whole loop; outside world space the path is not consulted.
  const MMatrix w = world ? cursor_.path().inclusiveMatrix() : MMatrix();
  positions.setLength(unsigned(m->numVertices()));
  for (int v = 0; v < m->numVertices(); ++v) {
    const MPoint p = host::toMPoint(m->position(v));
    // Points are row vectors here, so the matrix goes on the right.
    positions[unsigned(v)] = world ? p * w : p;
  }
  return MS::kSuccess;
}

MStatus MItGeometry::setAllPositions(const MPointArray& positions, MSpace::Space space) {
  if (readOnly_) return readOnly();
  Mesh* m = host::editMeshOf(cursor_.object());
  if (!m) return cursor_.noMesh();
  // The counts must match exactly: 7 points for an 8-vertex mesh fail here, before anything is
  // written.
  if (positions.length() != unsigned(m->numVertices()))
    return MStatus(MS::kInvalidParameter, MString("setAllPositions needs ") +
                                              MString(std::to_string(m->numVertices()).c_str()) +
                                              " points, got " +
                                              MString(std::to_string(positions.length()).c_str()));
  const bool world = cursor_.inWorld(space);
  const MMatrix toObject = world ? cursor_.path().inclusiveMatrixInverse() : MMatrix();
  std::size_t moved = 0;
  // A null matrix tells writePoints that the points are already in object space.
  const long bad = host::writePoints(*m, positions, world ? &toObject : nullptr, moved);
  // The result is the index of a non-finite point, and 0 is a valid index, so only a negative
  // value means success.
  if (bad >= 0)
    return MStatus(MS::kInvalidParameter, MString("Point ") + MString(std::to_string(bad).c_str()) +
                                              " is not finite; no point was set");
  // One notice covers the whole array, and none is sent when no point moved, unlike setPosition,
  // which reports every successful call.
  if (moved > 0) host::meshEdited(cursor_.object());
  return MS::kSuccess;
}
