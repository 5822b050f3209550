// MFnMesh: the mesh function set, a thin facade over the kernel mesh behind a shape or data object.
#include <maya/MFnMesh.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/RayIndex.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;
using host::Vec3f;

namespace {

MStatus noMesh() { return MStatus(MS::kFailure, "The function set is not attached to a mesh"); }

// Points first .. first + n - 1 must all be vertices of `mesh`.
MStatus checkPointRange(int first, std::size_t n, const Mesh& mesh) {
  // The sign is tested before the cast: with first = -1 and n = 1 the unsigned sum would wrap to 0
  // and pass. On a mesh of 10 vertices, first = 8 passes with n = 2 and fails with n = 3. An empty
  // range is accepted up to first = 10.
  if (first >= 0 && std::size_t(first) + n <= std::size_t(mesh.numVertices())) return MStatus();
  return MStatus(MS::kInvalidParameter,
                 MString("Points ") + MString(std::to_string(first).c_str()) + " to " +
                     MString(std::to_string(int64_t(first) + int64_t(n) - 1).c_str()) +
                     " are out of range (the mesh has " +
                     MString(std::to_string(mesh.numVertices()).c_str()) + ")");
}

MStatus badId(const char* what, int id, int count) {
  return MStatus(MS::kInvalidParameter, MString(what) + " " + MString(std::to_string(id).c_str()) +
                                            " is out of range (the mesh has " +
                                            MString(std::to_string(count).c_str()) + ")");
}

void setStatus(MStatus* status, const MStatus& s) {
  if (status) *status = s;
}

// There is one UV set, and a null pointer or an empty name stands for it. The null test has to
// come first because the other two read through the pointer.
bool isUVSet(const MString* name) {
  return !name || name->length() == 0 || *name == MString("map1");
}

// Call this only after isUVSet() has returned false. That rules out a null name, which is
// dereferenced here.
MStatus noUVSet(const MString* name) {
  return MStatus(MS::kInvalidParameter,
                 MString("No UV set named ") + *name + " (the mesh has \"map1\")");
}

// Each space other than kWorld is handled as object space by the methods below.
bool worldSpace(MSpace::Space space) { return space == MSpace::kWorld; }

// The mesh behind a path: its end node, or the one mesh shape below a transform.
MObject meshNodeOf(const MDagPath& path, MDagPath& meshPath) {
  if (!path.isValid()) return MObject();
  meshPath = path;
  // A path that already ends at a mesh is used as it is. Otherwise extendToShape() moves meshPath
  // down to the shape, so on success the returned node is the end of meshPath. The work is done on
  // a copy, and the caller's path stays unchanged.
  if (host::isMeshShape(meshPath.node())) return meshPath.node();
  if (meshPath.extendToShape() && host::isMeshShape(meshPath.node())) return meshPath.node();
  return MObject();
}

}  // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status) { setStatus(status, setObject(object)); }

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) { setStatus(status, setObject(path)); }

// Sets both fields together so that they describe the same mesh. It checks nothing; the
// setObject() overloads do that first.
MStatus MFnMesh::attachTo(const MObject& object, const MDagPath& path) {
  object_ = object;
  path_ = path;
  return MS::kSuccess;
}

// A data object has no place in the DAG and gets an empty path, which makes the world-space calls
// work in object space. A shape gets a path looked up for it. Anything else detaches the set, so
// later calls fail and do not use the earlier mesh.
MStatus MFnMesh::setObject(const MObject& object) {
  if (host::isMeshData(object)) return attachTo(object, MDagPath());
  if (host::isMeshShape(object)) {
    MDagPath path;
    MDagPath::getAPathTo(object, path);
    return attachTo(object, path);
  }
  object_ = MObject();
  path_ = MDagPath();
  return MStatus(MS::kInvalidParameter,
                 MString("Object of type ") + object.apiTypeStr() + " is not a mesh");
}

MStatus MFnMesh::setObject(const MDagPath& path) {
  // Collects the path down to the shape, which may be longer than the one passed in. That longer
  // path is what gets stored, so dagPath() can return the shape's path after attaching through a
  // transform.
  MDagPath meshPath;
  const MObject node = meshNodeOf(path, meshPath);
  if (node.isNull()) {
    object_ = MObject();
    path_ = MDagPath();
    return MStatus(MS::kInvalidParameter, MString("\"") + path.fullPathName() + "\" is not a mesh");
  }
  return attachTo(node, meshPath);
}

MDagPath MFnMesh::dagPath(MStatus* status) const {
  setStatus(status, path_.isValid() ? MStatus() : MStatus(MS::kFailure, "No DAG path"));
  return path_;
}

// The starting point of the read-only methods. It looks the mesh up from object_ each time instead
// of keeping a pointer, because the mesh behind an object can be replaced, as create() does
// through setMeshOf(). A detached set gives null and an error.
const Mesh* MFnMesh::mesh(MStatus* status) const {
  const Mesh* m = host::meshOf(object_);
  setStatus(status, m ? MStatus() : noMesh());
  return m;
}

// The identity stands in when there is no path, so callers can multiply by the result without a
// test of their own.
MMatrix MFnMesh::worldMatrix() const {
  return path_.isValid() ? path_.inclusiveMatrix() : MMatrix();
}

// Creation ----------------------------------------------------------------------------------

namespace {

// The common body of both create() overloads. Counts, points and faces are checked and the Mesh is
// built before the target object is touched, so bad input changes neither the target nor fn.
template <class PointArray>
MObject createFrom(MFnMesh& fn, int numVertices, int numPolygons, const PointArray& points,
                   const MIntArray& counts, const MIntArray& connects, const MObject& parentOrOwner,
                   MStatus* status) {
  auto fail = [&](const std::string& why) {
    setStatus(status,
              MStatus(MS::kInvalidParameter, MString(("Cannot create the mesh: " + why).c_str())));
    return MObject();
  };
  // A count below the array's length is fine: 8 vertices from an array of 10 points uses the first
  // 8. A negative count has to be refused before it sizes the vector further down.
  if (numVertices < 0 || unsigned(numVertices) > points.length())
    return fail("numVertices exceeds the vertex array");
  if (numPolygons < 0 || unsigned(numPolygons) > counts.length())
    return fail("numPolygons exceeds the polygon counts");
  std::vector<Vec3f> pts(numVertices);
  for (int i = 0; i < numVertices; ++i) {
    const Vec3d p = host::toVec3d(points[i]);
    // Checked on the double values, before they are narrowed to float. One bad vertex ends the
    // call, and the message gives its index.
    if (!host::storable(p)) return fail("vertex " + std::to_string(i) + " is not finite");
    pts[i] = p.toFloat();
  }
  // Takes just the first numPolygons counts. The connects array is passed on whole, and
  // Mesh::create() decides whether it fits them; its error text ends up in the status.
  std::vector<int> faceCounts(counts.begin(), counts.begin() + numPolygons);
  std::string error;
  auto mesh = Mesh::create(pts, faceCounts, connects.values(), &error);
  if (!mesh) return fail(error);
  auto shared = std::make_shared<Mesh>(std::move(*mesh));
  MObject result;
  // parentOrOwner has two meanings. A mesh data object receives the new mesh and is itself
  // returned; anything else goes to createMeshShape() as the parent for a new shape.
  if (host::isMeshData(parentOrOwner)) {
    const MStatus s = host::setMeshOf(parentOrOwner, shared);
    if (!s) return setStatus(status, s), MObject();
    result = parentOrOwner;
  } else {
    MStatus s;
    result = host::createMeshShape(shared, parentOrOwner, &s);
    if (result.isNull()) return setStatus(status, s), MObject();
  }
  // Attaching comes last, so a creation that failed has already returned and fn still has its
  // earlier mesh.
  setStatus(status, fn.setObject(result));
  return result;
}

}  // namespace

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        const MObject& parentOrOwner, MStatus* status) {
  return createFrom(*this, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects,
                    parentOrOwner, status);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        const MObject& parentOrOwner, MStatus* status) {
  return createFrom(*this, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects,
                    parentOrOwner, status);
}

// Copies the mesh into a new Mesh object and then places it by the same rule as create(): into a
// mesh data object if one is given, otherwise as a new shape. The set ends up attached to the
// copy, not to the source.
MObject MFnMesh::copy(const MObject& source, const MObject& parentOrOwner, MStatus* status) {
  const Mesh* src = host::meshOf(source);
  if (!src) {
    setStatus(status, MStatus(MS::kInvalidParameter, "The source of a mesh copy is not a mesh"));
    return MObject();
  }
  auto shared = std::make_shared<Mesh>(*src);
  MObject result;
  if (host::isMeshData(parentOrOwner)) {
    const MStatus s = host::setMeshOf(parentOrOwner, std::move(shared));
    if (!s) return setStatus(status, s), MObject();
    result = parentOrOwner;
  } else {
    MStatus s;
    result = host::createMeshShape(std::move(shared), parentOrOwner, &s);
    if (result.isNull()) return setStatus(status, s), MObject();
  }
  setStatus(status, setObject(result));
  return result;
}

// Sizes -------------------------------------------------------------------------------------

int MFnMesh::numVertices(MStatus* status) const {
  const Mesh* m = mesh(status);
  return m ? m->numVertices() : 0;
}

int MFnMesh::numEdges(MStatus* status) const {
  const Mesh* m = mesh(status);
  return m ? m->numEdges() : 0;
}

int MFnMesh::numPolygons(MStatus* status) const {
  const Mesh* m = mesh(status);
  return m ? m->numFaces() : 0;
}

int MFnMesh::numFaceVertices(MStatus* status) const {
  const Mesh* m = mesh(status);
  return m ? m->numFaceVertices() : 0;
}

// Normals are held one per vertex, which is also why setNormals() asks for exactly as many as
// there are vertices.
int MFnMesh::numNormals(MStatus* status) const { return numVertices(status); }

int MFnMesh::numUVs(const MString* uvSet, MStatus* status) const {
  const Mesh* m = mesh(status);
  if (!m) return 0;
  // The comma expression sets the status and then returns 0, all in one statement. The same form
  // is used for other early exits here.
  if (!isUVSet(uvSet)) return setStatus(status, noUVSet(uvSet)), 0;
  // Having no UVs is not an error: the count is 0 and the status a success.
  return m->hasUVs() ? m->numUVs() : 0;
}

int MFnMesh::polygonVertexCount(int polygonId, MStatus* status) const {
  const Mesh* m = mesh(status);
  if (!m) return 0;
  if (polygonId < 0 || polygonId >= m->numFaces())
    return setStatus(status, badId("Polygon", polygonId, m->numFaces())), 0;
  return m->faceVertexCount(polygonId);
}

// Positions ---------------------------------------------------------------------------------

MStatus MFnMesh::getPoints(MPointArray& vertexArray, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  const auto& store = m->positionStore();
  vertexArray.setLength(unsigned(m->numVertices()));
  // Taken after setLength(), because resizing can move the array's storage and leave an earlier
  // pointer dangling.
  MPoint* out = vertexArray.data();
  const bool world = worldSpace(space);
  // Fetched once for the whole array, not for each point.
  const MMatrix w = world ? worldMatrix() : MMatrix();
  // Positions are contiguous only within a chunk, so the walk goes chunk by chunk. k starts again
  // at 0 in each, while i runs on through the output. With chunks of 4 and 2 points, the second
  // one fills out[4] and out[5].
  for (std::size_t c = 0, i = 0; c < store.chunkCount(); ++c) {
    const Vec3f* p = store.chunkData(c);
    for (std::size_t k = 0; k < store.chunkLength(c); ++k, ++i)
      out[i] = world ? MPoint(p[k].x, p[k].y, p[k].z) * w : MPoint(p[k].x, p[k].y, p[k].z);
  }
  return MS::kSuccess;
}

MStatus MFnMesh::getPoints(MFloatPointArray& vertexArray, MSpace::Space space) const {
  // Goes through the double version, so the world transform is done in double precision and
  // rounded to float once, at the end.
  MPointArray points;
  const MStatus s = getPoints(points, space);
  if (!s) return s;
  vertexArray.setLength(points.length());
  for (unsigned i = 0; i < points.length(); ++i)
    vertexArray[i] =
        MFloatPoint(float(points[i].x), float(points[i].y), float(points[i].z), float(points[i].w));
  return MS::kSuccess;
}

// Used by both setPoints() overloads. It needs one point for each vertex, and either stores them
// all or, when one is not finite, none.
template <class PointArray>
static MStatus setAll(const MObject& object, const MDagPath& path, const PointArray& array,
                      MSpace::Space space) {
  Mesh* m = host::editMeshOf(object);
  if (!m) return noMesh();
  if (array.length() != unsigned(m->numVertices()))
    return MStatus(MS::kInvalidParameter,
                   MString("setPoints needs ") + MString(std::to_string(m->numVertices()).c_str()) +
                       " points, got " + MString(std::to_string(array.length()).c_str()));
  // World points for a mesh without a path are stored as given. This matches getPoints(), where
  // worldMatrix() is then the identity.
  const bool world = worldSpace(space) && path.isValid();
  const MMatrix toObject = world ? path.inclusiveMatrixInverse() : MMatrix();
  std::size_t moved = 0;
  // The return value is the index of a point that is not finite, or negative when there is none;
  // moved receives the number of points that changed. The null matrix spares the plain case a
  // needless transform.
  const long bad = host::writePoints(*m, array, world ? &toObject : nullptr, moved);
  if (bad >= 0)
    return MStatus(MS::kInvalidParameter, MString("Point ") + MString(std::to_string(bad).c_str()) +
                                              " is not finite; no point was set");
  // The edit is announced only if something moved, so writing back the same points does not count
  // as one.
  if (moved > 0) host::meshEdited(object);
  return MS::kSuccess;
}

MStatus MFnMesh::setPoints(const MPointArray& vertexArray, MSpace::Space space) {
  return setAll(object_, path_, vertexArray, space);
}

MStatus MFnMesh::setPoints(const MFloatPointArray& vertexArray, MSpace::Space space) {
  return setAll(object_, path_, vertexArray, space);
}

namespace {

MStatus countMismatch(const char* what, int expected, int got) {
  return MStatus(MS::kInvalidParameter,
                 MString(what) + " needs a mesh of " + MString(std::to_string(expected).c_str()) +
                     " vertices, got " + MString(std::to_string(got).c_str()));
}

}  // namespace

MStatus MFnMesh::setPointsFrom(const MObject& source) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  const Mesh* src = host::meshOf(source);
  if (!src) return MStatus(MS::kInvalidParameter, "The source of the points is not a mesh");
  // Positions are carried over by vertex number, so the two meshes need equal vertex counts.
  // Whether their faces agree is not checked.
  if (src->numVertices() != m->numVertices())
    return countMismatch("setPointsFrom", m->numVertices(), src->numVertices());
  // The source may be this very mesh, and then there is nothing to take. Otherwise the edit is
  // announced only if at least one position changed.
  if (src != m && m->takePositions(*src) > 0) host::meshEdited(object_);
  return MS::kSuccess;
}

// Compares two meshes of equal vertex count and lists the vertices whose positions differ.
// points[i] belongs to vertexIds[i] and holds this mesh's position in object space, not the
// other's.
MStatus MFnMesh::getChangedPoints(const MObject& other, MIntArray& vertexIds,
                                  MPointArray& points) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  const Mesh* o = host::meshOf(other);
  if (!o) return MStatus(MS::kInvalidParameter, "The mesh to compare with is not a mesh");
  if (o->numVertices() != m->numVertices())
    return countMismatch("getChangedPoints", m->numVertices(), o->numVertices());
  // Both objects may stand for the same mesh; the comparison is then skipped, and both arrays come
  // back empty.
  const std::vector<int> changed = o == m ? std::vector<int>{} : m->positionsDifferingFrom(*o);
  vertexIds.setLength(unsigned(changed.size()));
  points.setLength(unsigned(changed.size()));
  for (std::size_t i = 0; i < changed.size(); ++i) {
    vertexIds[unsigned(i)] = changed[i];
    points[unsigned(i)] = host::toMPoint(m->position(changed[i]));
  }
  return MS::kSuccess;
}

// Clips the range to the mesh where setPointRange() would refuse it. On 10 vertices, first = 8
// with count = 5 gives 2 points and first = 12 gives none, both with success. Only negative
// arguments are errors.
MStatus MFnMesh::getPointRange(int first, int count, MFloatPointArray& vertexArray) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (first < 0 || count < 0)
    return MStatus(MS::kInvalidParameter,
                   "A point range needs a first vertex and a count of 0 or more");
  const std::size_t begin =
      std::min<std::size_t>(std::size_t(first), std::size_t(m->numVertices()));
  // Added as std::size_t, so a first vertex and a count near the top of the int range cannot
  // overflow before the sum is clipped.
  const std::size_t end =
      std::min<std::size_t>(begin + std::size_t(count), std::size_t(m->numVertices()));
  vertexArray.setLength(unsigned(end - begin));
  MFloatPoint* out = vertexArray.data();
  const auto& store = m->positionStore();
  constexpr std::size_t kChunk = Mesh::PointStore::kChunkSize;
  // One pass for each chunk touched; the inner loop is what advances i. If chunks held 4 points,
  // the range 3 to 5 would copy vertex 3 from the first chunk, then 4 and 5 from the second,
  // starting there at offset 0.
  for (std::size_t i = begin; i < end;) {
    const std::size_t c = i / kChunk, chunkBegin = c * kChunk;
    const std::size_t stop = std::min(end, chunkBegin + store.chunkLength(c));
    const Vec3f* p = store.chunkData(c) + (i - chunkBegin);
    for (; i < stop; ++i, ++p) *out++ = MFloatPoint(p->x, p->y, p->z);
  }
  return MS::kSuccess;
}

// Takes object-space points for a run of vertices beginning at first. The whole range has to lie
// on the mesh, and the points are all checked before any is stored, so an error leaves the mesh
// unchanged.
MStatus MFnMesh::setPointRange(int first, const MFloatPointArray& vertexArray) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  const std::size_t n = vertexArray.length();
  if (MStatus s = checkPointRange(first, n, *m); !s) return s;
  // Points with w = 1, the usual ones, are stored as they are.
  const MFloatPoint* points = vertexArray.data();
  auto storable = [](const MFloatPoint& p) {
    if (p.w == 1.0f) return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    return host::storable(host::toVec3d(p));
  };
  // Converted in one pass that also notes whether every point is usual (w = 1) and finite;
  // only otherwise are the points looked at one by one.
  thread_local std::vector<Vec3f> converted;
  // The buffer lives on between calls in the same thread to save allocations. It still has the
  // length of the last call, so it must be resized before use.
  converted.resize(n);
  bool usual = true;
  for (std::size_t k = 0; k < n; ++k) {
    const MFloatPoint& p = points[k];
    // Single & evaluates each test without branching, which suits vectorisation. A NaN makes
    // fabs(x) <= FLT_MAX false, as comparisons with NaN are, and infinity is above the limit, so
    // the test accepts exactly the finite values.
    usual &= (p.w == 1.0f) & (std::fabs(p.x) <= FLT_MAX) & (std::fabs(p.y) <= FLT_MAX) &
             (std::fabs(p.z) <= FLT_MAX);
    converted[k] = Vec3f{p.x, p.y, p.z};
  }
  // Does not run at all if usual is still true. Otherwise each point is checked properly, and the
  // value the first pass wrote is replaced by one that takes w into account.
  for (std::size_t k = 0; !usual && k < n; ++k) {
    const MFloatPoint& p = points[k];
    if (!storable(p))
      return MStatus(MS::kInvalidParameter,
                     MString("Point ") + MString(std::to_string(std::size_t(first) + k).c_str()) +
                         " is not finite; no point was set");
    converted[k] = host::toVec3d(p).toFloat();
  }
  // The first change to the mesh, made only now that each point has passed. The result says how
  // many points really changed.
  const std::size_t moved = m->setPositions(std::size_t(first), converted);
  if (moved > 0) host::meshEdited(object_);
  return MS::kSuccess;
}

// Replaces one coordinate of a run of vertices and leaves the other two alone: first = 5, axis = 1
// and values {2, 3} set y of vertex 5 to 2 and y of vertex 6 to 3.
MStatus MFnMesh::setPointCoordinates(int first, int axis, const MFloatArray& values) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  if (axis < 0 || axis > 2)
    return MStatus(MS::kInvalidParameter, "A point coordinate's axis is 0 (x), 1 (y) or 2 (z)");
  const std::size_t n = values.length();
  if (MStatus s = checkPointRange(first, n, *m); !s) return s;
  const float* v = values.data();
  bool finite = true;
  // The first loop only finds out whether all values are finite, without branching. The second
  // runs just when one is not, to find the index for the message.
  for (std::size_t k = 0; k < n; ++k) finite &= std::fabs(v[k]) <= FLT_MAX;
  for (std::size_t k = 0; !finite && k < n; ++k)
    if (!std::isfinite(v[k]))
      return MStatus(MS::kInvalidParameter,
                     MString("Point ") + MString(std::to_string(std::size_t(first) + k).c_str()) +
                         " is not finite; no point was set");
  if (m->setCoordinates(std::size_t(first), axis, {v, n}) > 0) host::meshEdited(object_);
  return MS::kSuccess;
}

MStatus MFnMesh::getPoint(int vertexId, MPoint& pos, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (vertexId < 0 || vertexId >= m->numVertices())
    return badId("Vertex", vertexId, m->numVertices());
  pos = host::toMPoint(m->position(vertexId));
  // Stored positions are in object space. For a mesh without a path the matrix is the identity,
  // and the point stays as it is.
  if (worldSpace(space)) pos = pos * worldMatrix();
  return MS::kSuccess;
}

MStatus MFnMesh::setPoint(int vertexId, const MPoint& pos, MSpace::Space space) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  if (vertexId < 0 || vertexId >= m->numVertices())
    return badId("Vertex", vertexId, m->numVertices());
  Vec3d p = host::toVec3d(pos);
  if (worldSpace(space) && path_.isValid())
    p = host::transformPoint(p, path_.inclusiveMatrixInverse());
  // Tested after the transform, because the matrix can turn a finite point into one that is not.
  if (!host::storable(p)) return MStatus(MS::kInvalidParameter, "The point is not finite");
  m->setPosition(vertexId, p.toFloat());
  // Announced without comparing the old and the new position, unlike in the array setters.
  host::meshEdited(object_);
  return MS::kSuccess;
}

// Topology ----------------------------------------------------------------------------------

MStatus MFnMesh::getVertices(MIntArray& vertexCount, MIntArray& vertexList) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  // The result has the layout that create() takes: one count for each face and a flat list of
  // vertex ids in face order. A quad followed by a triangle gives the counts {4, 3} and 7 ids.
  vertexCount.setLength(unsigned(m->numFaces()));
  for (int f = 0; f < m->numFaces(); ++f) vertexCount[f] = m->faceVertexCount(f);
  const auto ids = m->topology().faceVertexIds();
  vertexList.values().assign(ids.begin(), ids.end());
  return MS::kSuccess;
}

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& vertexList) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (polygonId < 0 || polygonId >= m->numFaces())
    return badId("Polygon", polygonId, m->numFaces());
  const auto ids = m->faceVertices(polygonId);
  // assign() replaces whatever the caller's array held and sets its length to the number of
  // corners.
  vertexList.values().assign(ids.begin(), ids.end());
  return MS::kSuccess;
}

// Normals -----------------------------------------------------------------------------------

namespace {

// The matrix that takes object-space normals to world space: the inverse transpose of the
// path's inclusive matrix (row vectors).
MMatrix normalMatrix(const MDagPath& path) { return path.inclusiveMatrix().inverse().transpose(); }

// A normal in world space when asked (made unit length again), else as stored.
MVector normalIn(const Vec3f& n, bool world, const MDagPath& path,
                 const MMatrix* toWorld = nullptr) {
  MVector v = host::toMVector(n);
  if (!world || !path.isValid()) return v;
  // The inverse transpose keeps a normal at right angles to its surface. With x scaled by 2, the
  // surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1, 0);
  // their dot product is still 0. Callers with many normals pass toWorld, so the matrix is
  // inverted once.
  v = v * (toWorld ? *toWorld : normalMatrix(path));
  const double len = v.length();
  // The matrix can change the length, so it is divided out. A zero vector is returned as it is, to
  // avoid dividing by zero.
  return len > 0 ? v / len : v;
}

}  // namespace

MStatus MFnMesh::getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (polygonId < 0 || polygonId >= m->numFaces())
    return badId("Polygon", polygonId, m->numFaces());
  normal = normalIn(m->faceNormal(polygonId), worldSpace(space), path_);
  return MS::kSuccess;
}

MStatus MFnMesh::getVertexNormal(int vertexId, MVector& normal, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (vertexId < 0 || vertexId >= m->numVertices())
    return badId("Vertex", vertexId, m->numVertices());
  normal = normalIn(m->vertexNormal(vertexId), worldSpace(space), path_);
  return MS::kSuccess;
}

// The unnamed bool has no effect; both overloads give the same normal.
MStatus MFnMesh::getVertexNormal(int vertexId, bool, MVector& normal, MSpace::Space space) const {
  return getVertexNormal(vertexId, normal, space);
}

MStatus MFnMesh::getNormals(MFloatVectorArray& normals, MSpace::Space space) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  const auto all = m->vertexNormals();
  normals.setLength(unsigned(all.size()));
  const bool world = worldSpace(space) && path_.isValid();
  // Computed once here and handed to normalIn(), which would otherwise invert the path's matrix
  // for each vertex.
  const MMatrix toWorld = world ? normalMatrix(path_) : MMatrix();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!world) {
      normals[unsigned(i)] = MFloatVector(all[i].x, all[i].y, all[i].z);
      continue;
    }
    const MVector n = normalIn(all[i], true, path_, &toWorld);
    normals[unsigned(i)] = MFloatVector(float(n.x), float(n.y), float(n.z));
  }
  return MS::kSuccess;
}

// Takes one normal per vertex, in vertex order. Those given in object space are stored with the
// length they have; those given in world space are made unit length on the way in.
MStatus MFnMesh::setNormals(const MFloatVectorArray& normals, MSpace::Space space) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  if (normals.length() != unsigned(m->numVertices()))
    return MStatus(MS::kInvalidParameter, MString("setNormals needs ") +
                                              MString(std::to_string(m->numVertices()).c_str()) +
                                              " normals, got " +
                                              MString(std::to_string(normals.length()).c_str()));
  std::vector<Vec3f> values(normals.length());
  const bool world = worldSpace(space) && path_.isValid();
  // World normals go back by the transpose of the inclusive matrix (the inverse of normalMatrix).
  const MMatrix toObject = world ? path_.inclusiveMatrix().transpose() : MMatrix();
  for (unsigned i = 0; i < normals.length(); ++i) {
    Vec3d n = host::toVec3d(normals[i]);
    // Takes back the step in normalIn(). With x scaled by 2, the world direction (0.5, 1, 0)
    // becomes (1, 1, 0) again, and normalising then removes the length that the matrix brought in.
    if (world) n = host::normalized(host::toVec3d(MVector(n.x, n.y, n.z) * toObject));
    values[i] = world ? n.toFloat() : Vec3f{normals[i].x, normals[i].y, normals[i].z};
  }
  m->setVertexNormals(values);
  host::meshEdited(object_);
  return MS::kSuccess;
}

MStatus MFnMesh::setNormalsFrom(const MObject& source) {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  const Mesh* src = host::meshOf(source);
  if (!src) return MStatus(MS::kInvalidParameter, "The source of the normals is not a mesh");
  // Normals are taken over by vertex number, so the vertex counts have to agree.
  if (src->numVertices() != m->numVertices())
    return countMismatch("setNormalsFrom", m->numVertices(), src->numVertices());
  m->takeVertexNormals(*src);
  host::meshEdited(object_);
  return MS::kSuccess;
}

MStatus MFnMesh::unlockVertexNormals() {
  Mesh* m = host::editMeshOf(object_);
  if (!m) return noMesh();
  m->clearExplicitNormals();
  host::meshEdited(object_);
  return MS::kSuccess;
}

// Announces an edit without making one. It only has to know that a mesh is attached, so it asks
// meshOf() and not editMeshOf().
MStatus MFnMesh::updateSurface() {
  if (!host::meshOf(object_)) return noMesh();
  host::meshEdited(object_);
  return MS::kSuccess;
}

// UVs ---------------------------------------------------------------------------------------

MString MFnMesh::currentUVSetName(MStatus* status) const {
  // The name is fixed, yet a detached set still gives an empty string and an error.
  if (!mesh(status)) return MString();
  return MString("map1");
}

MStatus MFnMesh::getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (!isUVSet(uvSet)) return noUVSet(uvSet);
  // Emptied before the test for UVs, so a mesh without any gives two empty arrays and a success,
  // not the caller's old values.
  uArray.clear();
  vArray.clear();
  if (!m->hasUVs()) return MS::kSuccess;
  uArray.values().assign(m->uvs().u.begin(), m->uvs().u.end());
  vArray.values().assign(m->uvs().v.begin(), m->uvs().v.end());
  return MS::kSuccess;
}

MStatus MFnMesh::getUV(int uvId, float& u, float& v, const MString* uvSet) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (!isUVSet(uvSet)) return noUVSet(uvSet);
  // A mesh without UVs counts as having 0, so each id is refused below and uvs() is not read.
  const int n = m->hasUVs() ? m->numUVs() : 0;
  if (uvId < 0 || uvId >= n) return badId("UV", uvId, n);
  u = m->uvs().u[uvId];
  v = m->uvs().v[uvId];
  return MS::kSuccess;
}

MStatus MFnMesh::getPolygonUVid(int polygonId, int vertexIndex, int& uvId,
                                const MString* uvSet) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (!isUVSet(uvSet)) return noUVSet(uvSet);
  if (polygonId < 0 || polygonId >= m->numFaces())
    return badId("Polygon", polygonId, m->numFaces());
  // vertexIndex is a corner within the polygon and not a mesh vertex id: for a quad, 0 to 3 are
  // valid. The polygon has to be checked first, since its corner count is looked up here.
  if (vertexIndex < 0 || vertexIndex >= m->faceVertexCount(polygonId))
    return badId("Face-vertex", vertexIndex, m->faceVertexCount(polygonId));
  if (!m->hasUVs()) return MStatus(MS::kFailure, "The mesh has no UVs");
  uvId = m->faceVertexUV(polygonId, vertexIndex);
  return MS::kSuccess;
}

// Two steps: from the face corner to a UV id, then from the id to its values. An error in either
// is returned, and u and v are then left unwritten.
MStatus MFnMesh::getPolygonUV(int polygonId, int vertexIndex, float& u, float& v,
                              const MString* uvSet) const {
  int id = -1;
  const MStatus s = getPolygonUVid(polygonId, vertexIndex, id, uvSet);
  if (!s) return s;
  return getUV(id, u, v, uvSet);
}

// Closest points ----------------------------------------------------------------------------

namespace {

// The closest surface point to p (in `space`), in object space.
std::optional<host::SurfacePoint> closestOnMesh(const Mesh& m, const MPoint& p, bool world,
                                                const MDagPath& path) {
  Vec3d q = host::toVec3d(p);
  // Moves the one query point into object space, where the mesh positions and the index over them
  // are, instead of moving the mesh to world space.
  if (world && path.isValid()) q = host::transformPoint(q, path.inclusiveMatrixInverse());
  return m.rayIndex().closestPoint(m, q);
}

MStatus noSurface() {
  return MStatus(MS::kFailure, "The mesh has no faces, or the point is not finite");
}

}  // namespace

MStatus MFnMesh::getClosestPoint(const MPoint& toThisPoint, MPoint& theClosestPoint,
                                 MSpace::Space space, int* closestPolygon) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  const auto hit = closestOnMesh(*m, toThisPoint, worldSpace(space), path_);
  // An empty result is reported as an error. The outputs, closestPolygon among them, are written
  // only after this point.
  if (!hit) return noSurface();
  theClosestPoint = host::toMPoint(hit->point);
  // The hit is in object space, so it is carried back to the space in which the caller asked.
  if (worldSpace(space)) theClosestPoint = theClosestPoint * worldMatrix();
  if (closestPolygon) *closestPolygon = hit->face;
  return MS::kSuccess;
}

MStatus MFnMesh::getClosestPointAndNormal(const MPoint& toThisPoint, MPoint& theClosestPoint,
                                          MVector& theNormal, MSpace::Space space,
                                          int* closestPolygon) const {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  const auto hit = closestOnMesh(*m, toThisPoint, worldSpace(space), path_);
  if (!hit) return noSurface();
  const auto tri = m->topology().triangle(hit->triangle);
  // The three weights add up to 1, so the last follows from the other two: 0.2 and 0.3 leave 0.5.
  // They belong to the triangle's corners in the order of tri.
  const double w2 = 1.0 - hit->bary0 - hit->bary1;
  // A blend of unit normals is usually shorter than 1, hence the normalising: half of (1, 0, 0)
  // plus half of (0, 1, 0) has a length of about 0.71.
  const Vec3d n = host::normalized(Vec3d(m->vertexNormal(tri[0])) * hit->bary0 +
                                   Vec3d(m->vertexNormal(tri[1])) * hit->bary1 +
                                   Vec3d(m->vertexNormal(tri[2])) * w2);
  // The blend is made from object-space normals and converted once as a whole, rather than corner
  // by corner.
  theNormal = normalIn(n.toFloat(), worldSpace(space), path_);
  theClosestPoint = host::toMPoint(hit->point);
  if (worldSpace(space)) theClosestPoint = theClosestPoint * worldMatrix();
  if (closestPolygon) *closestPolygon = hit->face;
  return MS::kSuccess;
}

MStatus MFnMesh::getClosestNormal(const MPoint& toThisPoint, MVector& theNormal,
                                  MSpace::Space space, int* closestPolygon) const {
  MPoint unused;
  return getClosestPointAndNormal(toThisPoint, unused, theNormal, space, closestPolygon);
}

MStatus MFnMesh::getUVAtPoint(const MPoint& pt, float2& uvPoint, MSpace::Space space,
                              const MString* uvSet, int* closestPolygon) {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return s;
  if (!isUVSet(uvSet)) return noUVSet(uvSet);
  // Settled before the search, so a mesh without UVs fails without the cost of a closest-point
  // query.
  if (!m->hasUVs()) return MStatus(MS::kFailure, "The mesh has no UVs");
  const auto hit = closestOnMesh(*m, pt, worldSpace(space), path_);
  if (!hit) return noSurface();
  const int f = hit->face, k = hit->faceTriangle;
  // The triangles of a face fan out from its corner 0, and triangle k uses corners 0, k + 1 and k
  // + 2. For the second triangle of a quad, k = 1, these are corners 0, 2 and 3. The order has to
  // match that of the weights below, or UVs would be blended with the wrong weights.
  const int ids[3] = {m->faceVertexUV(f, 0), m->faceVertexUV(f, k + 1), m->faceVertexUV(f, k + 2)};
  const double w[3] = {hit->bary0, hit->bary1, 1.0 - hit->bary0 - hit->bary1};
  double u = 0, v = 0;
  for (int i = 0; i < 3; ++i) {
    u += w[i] * m->uvs().u[ids[i]];
    v += w[i] * m->uvs().v[ids[i]];
  }
  uvPoint[0] = float(u);
  uvPoint[1] = float(v);
  if (closestPolygon) *closestPolygon = f;
  return MS::kSuccess;
}

// Ray queries -------------------------------------------------------------------------------

namespace {

// The nearest hit over the listed faces (and face-relative triangles) only.
std::optional<host::RayHit> hitAmong(const Mesh& m, const host::Ray& ray, const host::RayQuery& q,
                                     const MIntArray& faces, const MIntArray* tris,
                                     MStatus& status) {
  std::optional<host::RayHit> best;
  for (const int f : faces) {
    // One bad face id ends the whole search with an error, even if an earlier face was already
    // hit.
    if (f < 0 || f >= m.numFaces()) {
      status = badId("Polygon", f, m.numFaces());
      return std::nullopt;
    }
    // A face with n corners is cut into n - 2 triangles. A quad thus has two, numbered first and
    // first + 1 in the mesh and 0 and 1 within the face.
    const int first = m.topology().firstTriangle(f), n = m.faceVertexCount(f) - 2;
    for (int k = 0; k < n; ++k) {
      // The list holds triangle numbers within a face and applies to each listed face alike: faces
      // {3, 7} with tris {0} tests the first triangle of both. It is searched from the start each
      // time, so it need not be sorted. Without a list all triangles are tested.
      if (tris && std::find(tris->begin(), tris->end(), k) == tris->end()) continue;
      const auto v = m.topology().triangle(first + k);
      double t, a, b;
      // The order of the two tests matters, because t has a value for paramAccepted() only once
      // the ray has met the triangle.
      if (!host::intersectTriangle(ray, Vec3d(m.position(v[0])), Vec3d(m.position(v[1])),
                                   Vec3d(m.position(v[2])), q.tolerance, t, a, b) ||
          !host::paramAccepted(q, t))
        continue;
      // Keeps the best hit so far. The face and triangle numbers go along with t, which gives
      // hitBefore() something to settle equal distances by.
      if (best && !host::hitBefore(t, f, first + k, *best)) continue;
      best = host::makeHit(m, ray, first + k, t, a, b);
    }
  }
  return best;
}

}  // namespace

// Searches in object space and reports the hit point in the caller's space. False with a success
// status means the ray missed; false with an error means a detached set or a bad face id. In both
// cases the hit outputs stay unwritten. The unnamed bool and the acceleration parameters have no
// effect.
bool MFnMesh::closestIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection,
                                  const MIntArray* faceIds, const MIntArray* triIds, bool,
                                  MSpace::Space space, float maxParam, bool testBothDirections,
                                  MMeshIsectAccelParams*, MFloatPoint& hitPoint, float* hitRayParam,
                                  int* hitFace, int* hitTriangle, float* hitBary1, float* hitBary2,
                                  float tolerance, MStatus* status) {
  MStatus s;
  const Mesh* m = mesh(&s);
  if (!m) return setStatus(status, s), false;
  host::Ray ray{host::toVec3d(raySource), host::toVec3d(rayDirection)};
  const bool world = worldSpace(space) && path_.isValid();
  if (world) {
    const MMatrix inv = path_.inclusiveMatrixInverse();
    // Do not make the direction unit length here. Left alone, the same parameter reaches the same
    // place on both rays, so maxParam and hitRayParam need no conversion. Under a uniform scale of
    // 2, the world direction (4, 0, 0) becomes (2, 0, 0), and t = 1.5 covers 6 world units or 3
    // object units.
    ray = {host::transformPoint(ray.origin, inv), host::transformVector(ray.direction, inv)};
  }
  // A tolerance that is NaN or infinite is replaced by 0.
  const host::RayQuery q{double(maxParam), testBothDirections,
                         std::isfinite(tolerance) ? double(tolerance) : 0.0};
  std::optional<host::RayHit> hit;
  // With a face list the triangles are tested one by one and the ray index is not used. Without it
  // the index searches the whole mesh, and triIds is ignored.
  if (faceIds)
    hit = hitAmong(*m, ray, q, *faceIds, triIds, s);
  else
    hit = m->rayIndex().closestHit(*m, ray, q);
  // Set before the test for a hit, so that an error from hitAmong() reaches the caller even though
  // the result is just false.
  setStatus(status, s);
  if (!hit) return false;
  Vec3d p = hit->point;
  if (world) p = host::transformPoint(p, path_.inclusiveMatrix());
  hitPoint = MFloatPoint(float(p.x), float(p.y), float(p.z));
  if (hitRayParam) *hitRayParam = float(hit->param);
  if (hitFace) *hitFace = hit->face;
  // This is the number within the face, the same numbering that triIds uses, and not a number in
  // the mesh's full list of triangles.
  if (hitTriangle) *hitTriangle = hit->faceTriangle;
  // The two outputs are the weights of the triangle's first and second corners; the third is 1
  // minus their sum.
  if (hitBary1) *hitBary1 = float(hit->bary0);
  if (hitBary2) *hitBary2 = float(hit->bary1);
  return true;
}

// The nearest hit is also a valid answer to whether there is any hit, so the search is the same
// and the same rules hold for the outputs and the status.
bool MFnMesh::anyIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection,
                              const MIntArray* faceIds, const MIntArray* triIds, bool idsSorted,
                              MSpace::Space space, float maxParam, bool testBothDirections,
                              MMeshIsectAccelParams* accelParams, MFloatPoint& hitPoint,
                              float* hitRayParam, int* hitFace, int* hitTriangle, float* hitBary1,
                              float* hitBary2, float tolerance, MStatus* status) {
  return closestIntersection(raySource, rayDirection, faceIds, triIds, idsSorted, space, maxParam,
                             testBothDirections, accelParams, hitPoint, hitRayParam, hitFace,
                             hitTriangle, hitBary1, hitBary2, tolerance, status);
}

// Only describes a grid. closestIntersection() does not read its acceleration parameters, so
// passing this one or another leaves the results the same.
MMeshIsectAccelParams MFnMesh::autoUniformGridParams() {
  return MMeshIsectAccelParams(MMeshIsectAccelParams::kAutoUniformGrid);
}

// The division counts are passed on unchecked and in x, y, z order.
MMeshIsectAccelParams MFnMesh::uniformGridParams(int xDivisions, int yDivisions, int zDivisions) {
  return MMeshIsectAccelParams(MMeshIsectAccelParams::kUniformGrid, xDivisions, yDivisions,
                               zDivisions);
}
