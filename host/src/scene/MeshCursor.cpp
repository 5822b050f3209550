// The mesh iterators' shared walk: attaching, the index range and its status texts.
#include <maya/MMeshCursor.h>

#include <string>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

namespace host::detail {
namespace {

// Walks the vertices, polygons or points of one mesh with an object handle, an optional DAG path
// and an index. No mesh pointer is kept: each step looks the mesh up again through the handle,
// because an edit or evaluation may replace it. After a successful attach, isDone, next and
// current form the usual loop, with next free to move past the end and current refusing to read
// there. World-space conversions take their matrices from the path.
void setStatus(MStatus* status, const MStatus& s) {
  if (status) *status = s;
}

// The element's name in running text, or capitalised to start a message.
const char* nameOf(MeshCursor::Element element, bool capital = false) {
  // Indexed by the enumerator's value, so the rows must follow the order of Element.
  static const char* const names[][2] = {
      {"vertex", "Vertex"}, {"polygon", "Polygon"}, {"point", "Point"}};
  return names[int(element)][capital ? 1 : 0];
}

}  // namespace

MStatus MeshCursor::noMesh() {
  return MStatus(MS::kInvalidParameter, "The iterator is not on a mesh");
}

MStatus MeshCursor::pastEnd() const {
  return MStatus(MS::kFailure, MString("The iterator is past the last ") + nameOf(element_));
}

// Anything but Polygon, so both vertices and points, runs over the vertex count.
int MeshCursor::size(const Mesh& mesh) const {
  return element_ == Element::Polygon ? mesh.numFaces() : mesh.numVertices();
}

MStatus MeshCursor::attachData(const MObject& object) {
  object_ = object;
  if (!meshOf(object_)) {
    // Drops the handle again, so after a failure the cursor is on no mesh, not even an earlier
    // one.
    object_ = MObject();
    return noMesh();
  }
  return MS::kSuccess;
}

MStatus MeshCursor::attach(const MObject& object) {
  const MStatus s = attachData(object);
  // Only a shape node has a place in the DAG; mesh data gets no path lookup.
  if (s && isMeshShape(object_)) MDagPath::getAPathTo(object_, path_);
  return s;
}

MStatus MeshCursor::attach(const MDagPath& path) {
  // Works on a copy, since extendToShape changes the path it is called on. A path to a transform
  // is thereby accepted for the shape below it, and the members are set only after the checks, so
  // a failure leaves the cursor as it was.
  MDagPath p = path;
  if (p.isValid() && !isMeshShape(p.node())) p.extendToShape();
  if (!p.isValid() || !isMeshShape(p.node())) return noMesh();
  object_ = p.node();
  path_ = p;
  return MS::kSuccess;
}

const Mesh* MeshCursor::mesh() const { return meshOf(object_); }

bool MeshCursor::isDone(MStatus* status) const {
  const Mesh* m = mesh();
  setStatus(status, m ? MStatus() : noMesh());
  // No mesh counts as done, so a loop on !isDone() ends instead of spinning.
  return !m || index_ >= size(*m);
}

MStatus MeshCursor::next() {
  if (!mesh()) return noMesh();
  // Not stopped at the end: from the last of 8 elements the index goes from 7 to 8, which isDone
  // and current both treat as past the end.
  ++index_;
  return MS::kSuccess;
}

MStatus MeshCursor::reset() {
  index_ = 0;
  return mesh() ? MStatus() : noMesh();
}

int MeshCursor::count(MStatus* status) const {
  const Mesh* m = mesh();
  setStatus(status, m ? MStatus() : noMesh());
  return m ? size(*m) : 0;
}

int MeshCursor::index(MStatus* status) const {
  setStatus(status, mesh() ? MStatus() : noMesh());
  return index_;
}

MStatus MeshCursor::setIndex(int index, int& prevIndex) {
  // Set before the checks, so the caller gets the old index on failure too.
  prevIndex = index_;
  const Mesh* m = mesh();
  if (!m) return noMesh();
  if (index < 0 || index >= size(*m))
    return MStatus(MS::kInvalidParameter, MString(nameOf(element_, true)) + " " +
                                              MString(std::to_string(index).c_str()) +
                                              " is out of range");
  index_ = index;
  return MS::kSuccess;
}

const Mesh* MeshCursor::current(MStatus& status) const {
  const Mesh* m = mesh();
  // The status is always written, and the mesh is returned only when the index names an existing
  // element, so callers may test either one.
  status = !m ? noMesh() : index_ < 0 || index_ >= size(*m) ? pastEnd() : MStatus();
  return status ? m : nullptr;
}

// As current(), but for writing. It does not announce the change; meshEdited is still due after
// the edit.
Mesh* MeshCursor::editCurrent(MStatus& status) const {
  Mesh* m = editMeshOf(object_);
  status = !m ? noMesh() : index_ < 0 || index_ >= size(*m) ? pastEnd() : MStatus();
  return status ? m : nullptr;
}

MPoint MeshCursor::toSpace(const MPoint& point, MSpace::Space space) const {
  return inWorld(space) ? point * path_.inclusiveMatrix() : point;
}

MVector MeshCursor::normalToSpace(const MVector& normal, MSpace::Space space) const {
  if (!inWorld(space)) return normal;
  // Normals need the inverse transpose to stay perpendicular under uneven scale. With x scaled by
  // 2, (1, 1, 0) becomes (0.5, 1, 0), so the length has to be restored; a zero normal is left as
  // zero.
  MVector n = normal.transformAsNormal(path_.inclusiveMatrix());
  if (n.length() > 0) n.normalize();
  return n;
}

MPoint MeshCursor::toObject(const MPoint& point, MSpace::Space space) const {
  Vec3d p = toVec3d(point);
  if (inWorld(space)) p = transformPoint(p, path_.inclusiveMatrixInverse());
  return toMPoint(p);
}

}  // namespace host::detail
