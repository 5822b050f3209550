// MFnMesh: the function set of polygon meshes, on a mesh shape (by DAG path or node) or on a
// mesh data object. Positions are stored in single precision and handed out as doubles. World
// space is object space times the path's inclusive matrix (row vectors); a mesh data object has
// no transform, so its world space is its object space.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnBase.h>
#include <maya/MIntArray.h>
#include <maya/MMeshIsectAccelParams.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

typedef float float2[2];

namespace host {
class Mesh;
}

class MFnMesh : public MFnBase {
 public:
  MFnMesh() = default;
  // Attaches to a mesh shape node or a mesh data object; fails with kInvalidParameter otherwise.
  explicit MFnMesh(const MObject& object, MStatus* status = nullptr);
  // Attaches to the mesh at the end of the path (a transform with one mesh shape below counts
  // as that shape); fails with kInvalidParameter when the path leads to no mesh.
  explicit MFnMesh(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMesh; }

  MStatus setObject(const MObject& object);
  MStatus setObject(const MDagPath& path);
  // The path the set was attached by (empty when attached to an object).
  MDagPath dagPath(MStatus* status = nullptr) const;

  // Creation. Counts and connects describe the faces (vertex count of each face, then every
  // face's vertex ids). parentOrOwner: a mesh data object to fill, a transform to put a new
  // shape under, or null for a new transform and shape. Returns the new shape (or the data
  // object); the function set is attached to it. Bad input fails with kInvalidParameter and
  // creates nothing.
  MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                 const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                 const MObject& parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
  MObject create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                 const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                 const MObject& parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
  // A copy of the mesh of `source` (shape node or mesh data) placed like create() does.
  // Copies share unchanged storage with the source.
  MObject copy(const MObject& source, const MObject& parentOrOwner = MObject::kNullObj,
               MStatus* status = nullptr);

  // Sizes.
  int numVertices(MStatus* status = nullptr) const;
  int numEdges(MStatus* status = nullptr) const;
  int numPolygons(MStatus* status = nullptr) const;
  int numFaceVertices(MStatus* status = nullptr) const;
  int numNormals(MStatus* status = nullptr) const;
  int numUVs(const MString* uvSet = nullptr, MStatus* status = nullptr) const;
  int polygonVertexCount(int polygonId, MStatus* status = nullptr) const;

  // Positions, index = vertex id.
  MStatus getPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
  MStatus getPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
  // The array must hold numVertices() finite points; otherwise nothing changes.
  MStatus setPoints(const MPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
  MStatus setPoints(const MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
  // Object-space positions of the `count` vertices from `first` on, clipped to the vertex count,
  // so a large mesh can be read a part at a time. Fails on a negative first or count.
  MStatus getPointRange(int first, int count, MFloatPointArray& vertexArray) const;
  // Writes the array's points to vertices first, first + 1, ... in object space. The range must
  // lie inside the mesh and every point must be finite; otherwise nothing changes.
  MStatus setPointRange(int first, const MFloatPointArray& vertexArray);
  // Writes one object-space coordinate (axis 0 x, 1 y, 2 z) of vertices first, first + 1, ...
  // from values, leaving the other two. The range must lie inside the mesh and every value must
  // be finite; otherwise nothing changes.
  MStatus setPointCoordinates(int first, int axis, const MFloatArray& values);
  // Every position from the mesh `source` (a shape or mesh data object with as many vertices),
  // as setPoints(its object-space points) would set them; parts of the two meshes that are
  // already alike cost almost nothing, so this is cheap after a small edit.
  MStatus setPointsFrom(const MObject& source);
  // The vertices whose object-space position differs from the mesh `other`'s (as many
  // vertices), ascending, and their positions here; cheap where the meshes are alike.
  MStatus getChangedPoints(const MObject& other, MIntArray& vertexIds, MPointArray& points) const;
  MStatus getPoint(int vertexId, MPoint& pos, MSpace::Space space = MSpace::kObject) const;
  MStatus setPoint(int vertexId, const MPoint& pos, MSpace::Space space = MSpace::kObject);

  // Topology.
  MStatus getVertices(MIntArray& vertexCount, MIntArray& vertexList) const;
  MStatus getPolygonVertices(int polygonId, MIntArray& vertexList) const;

  // Normals. Face normals by Newell's method; vertex normals are the angle-weighted average of
  // the face normals around the vertex. There is one normal per vertex (normal id = vertex id).
  MStatus getPolygonNormal(int polygonId, MVector& normal,
                           MSpace::Space space = MSpace::kObject) const;
  MStatus getVertexNormal(int vertexId, MVector& normal,
                          MSpace::Space space = MSpace::kObject) const;
  MStatus getVertexNormal(int vertexId, bool angleWeighted, MVector& normal,
                          MSpace::Space space = MSpace::kObject) const;
  MStatus getNormals(MFloatVectorArray& normals, MSpace::Space space = MSpace::kObject) const;
  // Sets the vertex normals (numVertices() of them). Normals that differ from the computed
  // ones are kept as explicit (locked) normals; writing back computed normals keeps them live.
  MStatus setNormals(const MFloatVectorArray& normals, MSpace::Space space = MSpace::kObject);
  // Every vertex normal from the mesh `source` (as many vertices), as setNormals(its
  // object-space normals) would set them; cheap when the meshes have the same positions.
  MStatus setNormalsFrom(const MObject& source);
  // Drops every explicit normal.
  MStatus unlockVertexNormals();

  // Tells the host the mesh changed so it is redrawn and re-evaluated downstream.
  MStatus updateSurface();

  // UVs: one set, "map1" (a null or empty name, or "map1", selects it).
  MString currentUVSetName(MStatus* status = nullptr) const;
  MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet = nullptr) const;
  MStatus getUV(int uvId, float& u, float& v, const MString* uvSet = nullptr) const;
  MStatus getPolygonUVid(int polygonId, int vertexIndex, int& uvId,
                         const MString* uvSet = nullptr) const;
  MStatus getPolygonUV(int polygonId, int vertexIndex, float& u, float& v,
                       const MString* uvSet = nullptr) const;
  // The UV at the point of the surface closest to pt, interpolated over its triangle.
  MStatus getUVAtPoint(const MPoint& pt, float2& uvPoint, MSpace::Space space = MSpace::kObject,
                       const MString* uvSet = nullptr, int* closestPolygon = nullptr);

  // Closest point on the surface, and the normal there (vertex normals interpolated over the
  // triangle, normalised).
  MStatus getClosestPoint(const MPoint& toThisPoint, MPoint& theClosestPoint,
                          MSpace::Space space = MSpace::kObject,
                          int* closestPolygon = nullptr) const;
  MStatus getClosestNormal(const MPoint& toThisPoint, MVector& theNormal,
                           MSpace::Space space = MSpace::kObject,
                           int* closestPolygon = nullptr) const;
  MStatus getClosestPointAndNormal(const MPoint& toThisPoint, MPoint& theClosestPoint,
                                   MVector& theNormal, MSpace::Space space = MSpace::kObject,
                                   int* closestPolygon = nullptr) const;

  // Ray queries. The ray is raySource + t * rayDirection; hits with |t| above maxParam are
  // ignored, and t < 0 only counts with testBothDirections. tolerance is a slack on the
  // barycentric weights (a hit counts when each weight is >= -tolerance). faceIds limits the
  // test to those faces and triIds to those face-relative triangles of them; idsSorted and
  // accelParams do not change results. On a hit: hitPoint (in `space`), hitRayParam, hitFace,
  // hitTriangle (face-relative), hitBary1 and hitBary2 (weights of the triangle's first two
  // vertices). Exact ties go to the lower face id. Returns whether anything was hit.
  bool closestIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection,
                           const MIntArray* faceIds, const MIntArray* triIds, bool idsSorted,
                           MSpace::Space space, float maxParam, bool testBothDirections,
                           MMeshIsectAccelParams* accelParams, MFloatPoint& hitPoint,
                           float* hitRayParam, int* hitFace, int* hitTriangle, float* hitBary1,
                           float* hitBary2, float tolerance = 1e-6f, MStatus* status = nullptr);
  // Reports the same hit as closestIntersection (the nearest is one valid answer).
  bool anyIntersection(const MFloatPoint& raySource, const MFloatVector& rayDirection,
                       const MIntArray* faceIds, const MIntArray* triIds, bool idsSorted,
                       MSpace::Space space, float maxParam, bool testBothDirections,
                       MMeshIsectAccelParams* accelParams, MFloatPoint& hitPoint,
                       float* hitRayParam, int* hitFace, int* hitTriangle, float* hitBary1,
                       float* hitBary2, float tolerance = 1e-6f, MStatus* status = nullptr);

  static MMeshIsectAccelParams autoUniformGridParams();
  static MMeshIsectAccelParams uniformGridParams(int xDivisions, int yDivisions, int zDivisions);

 private:
  // The mesh, or null with *status set to the reason.
  const host::Mesh* mesh(MStatus* status) const;
  // Object-to-world matrix of the attached shape (identity for mesh data).
  MMatrix worldMatrix() const;
  MStatus attachTo(const MObject& object, const MDagPath& path);

  MDagPath path_;
};
