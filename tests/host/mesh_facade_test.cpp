// The mesh function sets and iterators over meshes in a scene: spaces, normals, ray hits, UVs,
// copies into mesh data, and bad input.
#include <gtest/gtest.h>

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItGeometry.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>

#include <cmath>
#include <memory>
#include <string>

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/DagNode.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

using namespace host;

namespace {

// Runs the mesh function sets and iterators on real meshes, mostly one small plane under a moved
// and scaled transform, where object and world results differ and can be worked out by hand. Each
// test gets a new fixture whose scene is made current before the body and cleared after it. A test
// calls planeUnderTransform first, which builds the plane, records the transform and shape handles
// and returns the shape's path. Edits go through a function set or iterator and are read back
// through another call or from the kernel mesh behind the object. Failing calls are checked for
// their status and for leaving the mesh unchanged.
class MeshFacade : public ::testing::Test {
 protected:
  // The current scene is a pointer to this fixture's own member, so it has to be set before the
  // test body creates nodes or meshes.
  void SetUp() override { setCurrentScene(&scene); }
  // TearDown runs before the fixture's members are destroyed, so the pointer is cleared while the
  // scene still exists.
  void TearDown() override { setCurrentScene(nullptr); }

  // A 2 x 2 plane of 2 x 2 faces under a transform moved by (1, 2, 3) and scaled (2, 1, 1).
  MDagPath planeUnderTransform() {
    // The static cast does no check: it is valid only because the node type asked for is
    // "transform".
    auto xf = std::static_pointer_cast<TransformNode>(scene.createNode("transform", "xf"));
    const double t[3] = {1, 2, 3}, s[3] = {2, 1, 1};
    xf->setVector3("translate", t);
    xf->setVector3("scale", s);
    transform = xf->handle();
    MStatus status;
    // Vertex 0 is at (-1, 0, 1) and ids run along +X, then row by row towards -Z, so vertex 4 is
    // the origin and vertex 8 is (1, 0, -1). With the transform above, object (x, y, z) becomes
    // world (2x + 1, y + 2, z + 3). The expected world values in the tests come from this formula.
    shape = createMeshShape(std::make_shared<Mesh>(makePlane(2, 2, 2, 2)), transform, &status);
    // ASSERT_TRUE can't be used here because it returns without a value, and this helper returns a
    // path.
    EXPECT_TRUE(status) << status.errorString().asChar();
    MDagPath path;
    // The path ends at the shape, not at the transform; tests that want the transform's path ask
    // for it separately.
    MDagPath::getAPathTo(shape, path);
    return path;
  }

  Scene scene;
  // Both handles are null until planeUnderTransform has run, so a test has to call it before using
  // them.
  MObject transform, shape;
};

}  // namespace

TEST_F(MeshFacade, PointsInObjectAndWorldSpace) {
  const MDagPath path = planeUnderTransform();
  MStatus status;
  MFnMesh fn(path, &status);
  ASSERT_TRUE(status);
  EXPECT_EQ(fn.numVertices(), 9);
  EXPECT_EQ(fn.numPolygons(), 4);
  // Four quads with four corners each give 16 face-vertices, although only nine vertices are
  // stored.
  EXPECT_EQ(fn.numFaceVertices(), 16);
  MPointArray object, world;
  ASSERT_TRUE(fn.getPoints(object, MSpace::kObject));
  ASSERT_TRUE(fn.getPoints(world, MSpace::kWorld));
  EXPECT_EQ(object[0], MPoint(-1, 0, 1));
  EXPECT_EQ(world[0], MPoint(-2 + 1, 2, 1 + 3));  // scale, then move
  // Writing world positions stores object positions.
  world[4] = MPoint(1, 2.5, 3);
  // World (1, 2.5, 3) goes back through the inverse transform: x is (1 - 1) / 2 = 0, y is 2.5 - 2
  // = 0.5 and z is 3 - 3 = 0.
  ASSERT_TRUE(fn.setPoints(world, MSpace::kWorld));
  MPoint p;
  ASSERT_TRUE(fn.getPoint(4, p));
  EXPECT_EQ(p, MPoint(0, 0.5, 0));
  // The transform path and the shape node reach the same mesh.
  MDagPath transformPath;
  MDagPath::getAPathTo(transform, transformPath);
  MFnMesh byTransform(transformPath, &status);
  ASSERT_TRUE(status);
  // A function set made from the bare shape object still answers in world space, and it sees the
  // edit made through the path.
  ASSERT_TRUE(MFnMesh(shape).getPoint(4, p, MSpace::kWorld));
  EXPECT_EQ(p, MPoint(1, 2.5, 3));
}

// Each rejected call is followed, at the end of its group, by a comparison with the points read at
// the start, so a partial write by one of them would show.
TEST_F(MeshFacade, BadInputFailsAndChangesNothing) {
  const MDagPath path = planeUnderTransform();
  MFnMesh fn(path);
  MPointArray before;
  fn.getPoints(before);
  // Three points for nine vertices: the array must match the vertex count, and a short one is not
  // taken as a partial update.
  MPointArray shortArray(3);
  EXPECT_EQ(fn.setPoints(shortArray), MS::kInvalidParameter);
  // A bad point late in the array: the earlier changes are not kept either.
  MPointArray withNaN = before;
  withNaN[0].x += 1;
  withNaN[1].y += 2;
  withNaN[8].y = NAN;
  EXPECT_EQ(fn.setPoints(withNaN), MS::kInvalidParameter);
  MPointArray tooBig = before;
  // The largest finite float is about 3.4e38, so this finite double would become infinite when
  // narrowed.
  tooBig[3].z = 1e39;  // beyond single precision
  EXPECT_EQ(fn.setPoints(tooBig), MS::kInvalidParameter);
  MPoint p;
  // Valid vertex ids are 0 to 8 and valid polygon ids 0 to 3, so 9, -1 and 4 each lie just outside
  // a range.
  EXPECT_EQ(fn.getPoint(9, p), MS::kInvalidParameter);
  EXPECT_EQ(fn.setPoint(-1, MPoint()), MS::kInvalidParameter);
  MVector n;
  EXPECT_EQ(fn.getPolygonNormal(4, n), MS::kInvalidParameter);
  MPointArray after;
  fn.getPoints(after);
  EXPECT_EQ(after, before);

  // Not a mesh: a transform without shapes, a null object.
  auto empty = scene.createNode("transform", "empty");
  MDagPath emptyPath;
  MDagPath::getAPathTo(empty->handle(), emptyPath);
  MStatus status;
  MFnMesh none(emptyPath, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);
  // A function set that failed to attach can still be called: it returns zero and reports the
  // failure through the status.
  EXPECT_EQ(none.numVertices(&status), 0);
  EXPECT_FALSE(status);
  MFnMesh nullFn(MObject(), &status);
  EXPECT_EQ(status, MS::kInvalidParameter);

  // create() with broken faces makes nothing.
  MObject data = MFnMeshData().create();
  MFloatPointArray pts(3);
  // The single triangle names vertex 5, but only ids 0 to 2 exist. The message must name the
  // offending vertex, and the data object must keep its empty mesh.
  MIntArray counts({3}), connects({0, 1, 5});
  MFnMesh maker;
  maker.create(3, 1, pts, counts, connects, data, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);
  EXPECT_NE(std::string(status.errorString().asChar()).find("uses vertex 5"), std::string::npos);
  EXPECT_EQ(meshOf(data)->numVertices(), 0);
}

TEST_F(MeshFacade, PointRangesReadAndWriteAPartOfTheMesh) {
  const MDagPath path = planeUnderTransform();
  MFnMesh fn(path);
  MPointArray before;
  fn.getPoints(before);

  // Reads are in object space and clipped to the vertex count.
  MFloatPointArray part;
  // Five points are requested from vertex 7, but only 7 and 8 exist, so two come back and the call
  // succeeds.
  ASSERT_TRUE(fn.getPointRange(7, 5, part));
  ASSERT_EQ(part.length(), 2u);
  EXPECT_EQ(MPoint(part[0].x, part[0].y, part[0].z), before[7]);
  EXPECT_EQ(MPoint(part[1].x, part[1].y, part[1].z), before[8]);
  // A start equal to the vertex count is a valid empty range, while a negative start is an error.
  ASSERT_TRUE(fn.getPointRange(9, 1, part));
  EXPECT_EQ(part.length(), 0u);
  EXPECT_EQ(fn.getPointRange(-1, 2, part), MS::kInvalidParameter);

  // A write changes its range only.
  ASSERT_TRUE(fn.getPointRange(3, 3, part));
  for (MFloatPoint& p : part) p.y = 5.0f;
  ASSERT_TRUE(fn.setPointRange(3, part));
  MPointArray after;
  fn.getPoints(after);
  for (unsigned i = 0; i < 9; ++i)
    EXPECT_EQ(after[i].y, i >= 3 && i < 6 ? 5.0 : before[i].y) << "vertex " << i;

  // One coordinate of a range: the other two stay.
  ASSERT_TRUE(fn.setPointCoordinates(6, 2, MFloatArray({-4.0f, 8.0f})));
  MPointArray coordinates;
  fn.getPoints(coordinates);
  for (unsigned i = 0; i < 9; ++i) {
    EXPECT_EQ(coordinates[i].x, after[i].x) << "vertex " << i;
    EXPECT_EQ(coordinates[i].y, after[i].y) << "vertex " << i;
    EXPECT_EQ(coordinates[i].z, i == 6 ? -4.0 : i == 7 ? 8.0 : after[i].z) << "vertex " << i;
  }

  // A range past the end, a bad axis, or a value that is not finite, changes nothing.
  const MPointArray kept = coordinates;
  // Writes are not clipped as reads are: three points from vertex 7 would need vertex 9, so the
  // whole call is refused.
  EXPECT_EQ(fn.setPointRange(7, part), MS::kInvalidParameter);
  EXPECT_EQ(fn.setPointRange(-1, part), MS::kInvalidParameter);
  // The first point is a valid change and the third is infinite, so the final comparison would
  // catch a write that stopped halfway.
  part[0].y = 7.0f;
  part[2].x = INFINITY;
  EXPECT_EQ(fn.setPointRange(0, part), MS::kInvalidParameter);
  // Two values from vertex 8 run one past the end. The next two calls have a range that fits and
  // fail on the axis, which must be 0 to 2, and on the NaN.
  EXPECT_EQ(fn.setPointCoordinates(8, 1, MFloatArray({1.0f, 2.0f})), MS::kInvalidParameter);
  EXPECT_EQ(fn.setPointCoordinates(0, 3, MFloatArray({1.0f})), MS::kInvalidParameter);
  EXPECT_EQ(fn.setPointCoordinates(0, 1, MFloatArray({1.0f, NAN})), MS::kInvalidParameter);
  fn.getPoints(after);
  EXPECT_EQ(after, kept);
}

TEST_F(MeshFacade, NormalsInBothSpaces) {
  const MDagPath path = planeUnderTransform();
  // The transform handle is filled in by planeUnderTransform, so this lookup has to come after it.
  auto xf = std::static_pointer_cast<TransformNode>(sharedObjectAs<Node>(transform));
  const double r[3] = {0, 0, 90};
  // A turn of 90 degrees about Z takes +Y to -X. The X scale does not disturb this, because the
  // normal has no X component before the rotation.
  xf->setVector3("rotate", r);
  MFnMesh fn(path);
  MVector n;
  ASSERT_TRUE(fn.getPolygonNormal(2, n, MSpace::kObject));
  EXPECT_EQ(n, MVector(0, 1, 0));
  ASSERT_TRUE(fn.getPolygonNormal(2, n, MSpace::kWorld));
  // The world normal passes through the sine and cosine of 90 degrees, which are not exact in
  // floating point, so it is compared with a tolerance.
  EXPECT_NEAR(n.x, -1, 1e-9);
  EXPECT_NEAR(n.y, 0, 1e-9);
  MItMeshVertex it(shape);
  int prev = -1;
  // setIndex hands back the index the iterator was on before the jump, here 0 from a new iterator.
  ASSERT_TRUE(it.setIndex(4, prev));
  EXPECT_EQ(prev, 0);
  ASSERT_TRUE(it.getNormal(n));
  EXPECT_EQ(n, MVector(0, 1, 0));
  MFloatVectorArray normals;
  ASSERT_TRUE(fn.getNormals(normals));
  // getNormals returns one normal per vertex, nine here, not one per face or face-vertex.
  EXPECT_EQ(normals.length(), 9u);
}

TEST_F(MeshFacade, ClosestIntersectionAsTheStrokeEngineCallsIt) {
  const MDagPath path = planeUnderTransform();
  MFnMesh fn(path);
  MFloatPoint hit;
  float param = 0, b1 = 0, b2 = 0;
  int face = -1, tri = -1;
  // Object space, straight down onto face 3, as the pointer ray arrives.
  ASSERT_TRUE(fn.closestIntersection(MFloatPoint(0.5f, 5, -0.5f), MFloatVector(0, -1, 0), nullptr,
                                     nullptr, false, MSpace::kObject, 999999.0f, false, nullptr,
                                     hit, &param, &face, &tri, &b1, &b2, 0.1f));
  // Face 3 spans x from 0 to 1 and z from -1 to 0, and the ray comes down on its centre.
  EXPECT_EQ(face, 3);
  EXPECT_FLOAT_EQ(param, 5);
  EXPECT_EQ(hit, MFloatPoint(0.5f, 0, -0.5f));
  // The hit lies on both diagonals of the quad, so either of its two triangles is a correct
  // answer.
  EXPECT_GE(tri, 0);
  EXPECT_LE(tri, 1);
  // Pointing away: one direction misses, both directions hit behind the source.
  EXPECT_FALSE(fn.closestIntersection(MFloatPoint(0.5f, 5, -0.5f), MFloatVector(0, 1, 0), nullptr,
                                      nullptr, false, MSpace::kObject, 9999.0f, false, nullptr, hit,
                                      &param, &face, nullptr, nullptr, nullptr, 0.1f));
  ASSERT_TRUE(fn.closestIntersection(MFloatPoint(0.5f, 5, -0.5f), MFloatVector(0, 1, 0), nullptr,
                                     nullptr, false, MSpace::kObject, 9999.0f, true, nullptr, hit,
                                     &param, &face, nullptr, nullptr, nullptr, 0.1f));
  // The parameter is signed along the given direction, so a plane five units behind the source
  // gives -5.
  EXPECT_FLOAT_EQ(param, -5);
  // World space: the plane sits at y = 2 and spans x in [-1, 3].
  ASSERT_TRUE(fn.closestIntersection(MFloatPoint(2.5f, 10, 2.5f), MFloatVector(0, -2, 0), nullptr,
                                     nullptr, false, MSpace::kWorld, 99999.0f, false, nullptr, hit,
                                     &param, &face, nullptr, nullptr, nullptr, 1e-6f));
  EXPECT_EQ(hit, MFloatPoint(2.5f, 2, 2.5f));
  // The parameter counts lengths of the direction vector, not scene units: a drop of 8 with a
  // direction of length 2 gives 4.
  EXPECT_FLOAT_EQ(param, 4);
  EXPECT_EQ(face, 3);
  // Restricted to faces 0 and 1, the same ray misses; the maximum parameter cuts it too.
  MIntArray faces({0, 1});
  // Faces 0 and 1 form the row with world z from 3 to 4, so a ray at z = 2.5 passes beside them.
  EXPECT_FALSE(fn.closestIntersection(MFloatPoint(2.5f, 10, 2.5f), MFloatVector(0, -2, 0), &faces,
                                      nullptr, false, MSpace::kWorld, 99999.0f, false, nullptr, hit,
                                      nullptr, nullptr, nullptr, nullptr, nullptr));
  // The hit is at parameter 4, just beyond the limit of 3.9.
  EXPECT_FALSE(fn.closestIntersection(MFloatPoint(2.5f, 10, 2.5f), MFloatVector(0, -2, 0), nullptr,
                                      nullptr, false, MSpace::kWorld, 3.9f, false, nullptr, hit,
                                      nullptr, nullptr, nullptr, nullptr, nullptr));
  // anyIntersection with the stencil's parameters reports a hit too.
  MMeshIsectAccelParams accel = MFnMesh::autoUniformGridParams();
  // The ray points away from the plane, so this hit depends on testing both directions.
  EXPECT_TRUE(fn.anyIntersection(MFloatPoint(0.5f, 5, -0.5f), MFloatVector(0, 1, 0), nullptr,
                                 nullptr, false, MSpace::kObject, 999.0f, true, &accel, hit,
                                 nullptr, &face, &tri, nullptr, nullptr, 0.01f));
  EXPECT_EQ(face, 3);
}

TEST_F(MeshFacade, UVAtPointOnAPlane) {
  // The plane is 4 wide and 2 deep with 4 x 2 faces, so u = (x + 2) / 4 and v = (1 - z) / 2 at the
  // closest point. For (1.5, 3, -0.5) this gives 3.5 / 4 = 0.875 and 1.5 / 2 = 0.75, in column 3
  // of row 1, which is face 7.
  MObject data = createMeshData(std::make_shared<Mesh>(makePlane(4, 2, 4, 2)));
  MFnMesh fn(data);
  struct Case {
    MPoint p;
    float u, v;
    int face;
  };
  const Case cases[] = {
      {MPoint(-2, 0, 1), 0, 0, 0},               // first vertex
      {MPoint(1.5, 3, -0.5), 0.875f, 0.75f, 7},  // above the plane
      {MPoint(0.25, -1, 0.75), 0.5625f, 0.125f, 2},
      {MPoint(9, 0, -9), 1, 1, 7},  // beyond the corner: the corner's UV
  };
  for (const Case& c : cases) {
    // The starting values lie outside the expected results, so a call that succeeds without
    // writing its outputs is noticed.
    float2 uv = {-1, -1};
    int face = -1;
    ASSERT_TRUE(fn.getUVAtPoint(c.p, uv, MSpace::kObject, nullptr, &face));
    EXPECT_NEAR(uv[0], c.u, 1e-6) << c.p;
    EXPECT_NEAR(uv[1], c.v, 1e-6) << c.p;
    EXPECT_EQ(face, c.face) << c.p;
  }
  MPoint closest;
  MVector normal;
  int face = -1;
  ASSERT_TRUE(fn.getClosestPoint(MPoint(1.5, 3, -0.5), closest, MSpace::kObject, &face));
  EXPECT_EQ(closest, MPoint(1.5, 0, -0.5));
  EXPECT_EQ(face, 7);
  // The query point is below the plane, yet the normal still points up: it belongs to the surface
  // and does not turn towards the point.
  ASSERT_TRUE(fn.getClosestNormal(MPoint(1.5, -3, -0.5), normal));
  EXPECT_EQ(normal, MVector(0, 1, 0));
  EXPECT_FALSE(fn.getClosestPoint(MPoint(NAN, 0, 0), closest));
  MString other("other");
  float2 uv;
  // A UV set name the mesh does not have is an error; the call does not fall back to the default
  // set.
  EXPECT_EQ(fn.getUVAtPoint(MPoint(), uv, MSpace::kObject, &other), MS::kInvalidParameter);
  EXPECT_EQ(fn.numUVs(), 15);
}

TEST_F(MeshFacade, CopyIntoMeshDataAndRestoreLikeTheHistory) {
  const MDagPath path = planeUnderTransform();
  MFnMesh live(path);
  MFnMeshData dataFn;
  MObject snapshot = dataFn.create();
  MStatus status;
  MFnMesh copier;
  // copy fills the data object it is given and returns that same object, not a new one.
  EXPECT_EQ(copier.copy(path.node(), snapshot, &status), snapshot);
  ASSERT_TRUE(status);
  // The stroke moves the live mesh; the snapshot keeps the old positions.
  MPointArray original, moved;
  live.getPoints(original);
  moved = original;
  moved[4].y = 1.0;
  ASSERT_TRUE(live.setPoints(moved));
  MFnMesh snap(snapshot);
  MPointArray stored;
  MFloatVectorArray storedNormals;
  ASSERT_TRUE(snap.getPoints(stored));
  ASSERT_TRUE(snap.getNormals(storedNormals));
  EXPECT_EQ(stored, original);
  // Undo: write the snapshot back; normals return to computed ones.
  ASSERT_TRUE(live.setPoints(stored));
  ASSERT_TRUE(live.setNormals(storedNormals));
  ASSERT_TRUE(live.updateSurface());
  MPointArray now;
  live.getPoints(now);
  EXPECT_EQ(now, original);
  EXPECT_FALSE(meshOf(path.node())->hasExplicitNormal(4));
  // Editing the snapshot does not reach the live mesh.
  ASSERT_TRUE(snap.setPoint(0, MPoint(5, 5, 5)));
  MPoint p;
  live.getPoint(0, p);
  EXPECT_EQ(p, MPoint(-1, 0, 1));
  // Copying a non-mesh fails.
  EXPECT_TRUE(copier.copy(transform, snapshot, &status).isNull());
  EXPECT_FALSE(status);
}

TEST_F(MeshFacade, IteratorsWalkInIdOrder) {
  const MDagPath path = planeUnderTransform();
  MItMeshVertex vit(path.node());
  EXPECT_EQ(vit.count(), 9);
  int visited = 0;
  for (vit.reset(); !vit.isDone(); vit.next(), ++visited) {
    EXPECT_EQ(vit.index(), visited);
    MIntArray neighbours;
    ASSERT_TRUE(vit.getConnectedVertices(neighbours));
    // The order of neighbours has to match the kernel's, not just the set of ids.
    const auto want = meshOf(path.node())->neighbours(visited);
    EXPECT_EQ(neighbours.values(), std::vector<int>(want.begin(), want.end()));
  }
  EXPECT_EQ(visited, 9);
  int prev = -1;
  vit.setIndex(2, prev);
  // A failed jump leaves the iterator where it was, so the position calls below still act on
  // vertex 2.
  EXPECT_EQ(vit.setIndex(9, prev), MS::kInvalidParameter);
  EXPECT_EQ(vit.index(), 2);
  EXPECT_EQ(vit.position(MSpace::kWorld), MPoint(3, 2, 4));
  // Raising world y from 2 to 3 raises object y from 0 to 1, since the transform does not scale Y.
  ASSERT_TRUE(vit.setPosition(MPoint(3, 3, 4), MSpace::kWorld));
  EXPECT_EQ(vit.position(), MPoint(1, 1, 1));
  MIntArray faces;
  vit.getConnectedFaces(faces);
  // Vertex 2 is a corner of the plane, so just one face touches it.
  EXPECT_EQ(faces.values(), std::vector<int>({1}));

  MItMeshPolygon pit(path.node());
  EXPECT_EQ(pit.count(), 4);
  pit.setIndex(3, prev);
  MIntArray vertices;
  pit.getVertices(vertices);
  EXPECT_EQ(vertices.values(), std::vector<int>({4, 5, 8, 7}));
  EXPECT_EQ(pit.polygonVertexCount(), 4u);
  // The centre is the mean of the four corners; vertex 2, raised above, is not one of them, so y
  // stays 0.
  EXPECT_EQ(pit.center(), MPoint(0.5, 0, -0.5));

  // The bare transform object is not a mesh, so the iterator starts out done and a loop over it
  // does nothing.
  MItMeshVertex bad(transform);
  EXPECT_TRUE(bad.isDone());
  EXPECT_EQ(bad.count(), 0);
}

TEST_F(MeshFacade, GeometryIteratorReadsAndWritesAllPositions) {
  MObject data = createMeshData(std::make_shared<Mesh>(makeCube(1, 1, 1)));
  MItGeometry it(data);
  EXPECT_EQ(it.count(), 8);
  MPointArray pts;
  ASSERT_TRUE(it.allPositions(pts));
  for (auto& p : pts) p.y += 1.0;
  ASSERT_TRUE(it.setAllPositions(pts));
  // The cube's heights of -0.5 and 0.5 become 0.5 and 1.5, which single precision holds exactly,
  // so plain equality works.
  EXPECT_EQ(meshOf(data)->position(0).y, pts[0].y);
  MPointArray wrong(7);
  // The array must hold exactly one point per vertex, and the cube has eight.
  EXPECT_EQ(it.setAllPositions(wrong), MS::kInvalidParameter);
  int n = 0;
  for (it.reset(); !it.isDone(); it.next()) ++n;
  EXPECT_EQ(n, 8);
}

TEST_F(MeshFacade, WorldNormalsUnderNonUniformScale) {
  planeUnderTransform();  // the transform scales X by 2
  MFloatPointArray pts({MFloatPoint(0, 0, 0), MFloatPoint(1, 1, 0), MFloatPoint(0, 0, 1)});
  MIntArray counts({3}), connects({0, 1, 2});
  MStatus status;
  MFnMesh fn;
  // The parent is a transform, so create adds a second mesh shape under it and returns that shape.
  // The object normal is (1, 1, 0) x (0, 0, 1) = (1, -1, 0), normalised.
  const MObject tilted = fn.create(3, 1, pts, counts, connects, transform, &status);
  ASSERT_TRUE(status) << status.errorString().asChar();
  MFnMesh onShape(tilted);
  MVector n;
  ASSERT_TRUE(onShape.getPolygonNormal(0, n, MSpace::kObject));
  EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(n.y, -std::sqrt(0.5), 1e-6);
  // Normals follow the inverse transpose: (1, -1, 0) scaled by (1/2, 1, 1), renormalised.
  const MVector want = MVector(0.5, -1, 0).normal();
  ASSERT_TRUE(onShape.getPolygonNormal(0, n, MSpace::kWorld));
  EXPECT_NEAR(n.x, want.x, 1e-6);
  EXPECT_NEAR(n.y, want.y, 1e-6);
  MFloatVectorArray normals;
  ASSERT_TRUE(onShape.getNormals(normals, MSpace::kWorld));
  EXPECT_NEAR(normals[0].x, want.x, 1e-6);
  // Writing the world normals back gives the object normals again (kept computed).
  ASSERT_TRUE(onShape.setNormals(normals, MSpace::kWorld));
  onShape.getNormals(normals, MSpace::kObject);
  EXPECT_NEAR(normals[1].x, std::sqrt(0.5), 1e-6);
}

namespace {

std::string messageOf(const MStatus& status) { return status.errorString().asChar(); }

// The walk every mesh iterator shares: attaching by object and by the transform's path, the
// index range and what each call says off the mesh or past its end.
template <class Iterator>
void expectSharedWalk(const MObject& shape, const MDagPath& transformPath, const MObject& notAMesh,
                      int count, const std::string& pastEnd) {
  MStatus status;
  // The null component puts no limit on the walk, so it covers the whole mesh. The path ends at
  // the transform, and the iterator finds the shape below it.
  Iterator byPath(transformPath, MObject::kNullObj, &status);
  ASSERT_TRUE(status) << messageOf(status);
  EXPECT_EQ(byPath.count(), count);
  Iterator it(shape, &status);
  ASSERT_TRUE(status);
  int steps = 0;
  for (; !it.isDone(&status); it.next()) ++steps;
  // Reaching the end is normal, so isDone reports success along with true.
  EXPECT_TRUE(status);
  EXPECT_EQ(steps, count);
  // Past the end the index equals the count and can still be read, while calls that need an
  // element fail with kFailure.
  EXPECT_EQ(it.index(&status), count);
  EXPECT_TRUE(status);
  MVector n;
  status = it.getNormal(n);
  EXPECT_EQ(status, MS::kFailure);
  EXPECT_EQ(messageOf(status), pastEnd);
  int prev = -1;
  EXPECT_EQ(it.setIndex(-1, prev), MS::kInvalidParameter);
  // The previous index is handed back even when the jump is refused, and the iterator stays past
  // the end.
  EXPECT_EQ(prev, count);
  EXPECT_EQ(it.index(), count);
  // A valid jump brings a finished iterator back onto the mesh, so element calls work again.
  ASSERT_TRUE(it.setIndex(count - 1, prev));
  EXPECT_TRUE(it.getNormal(n));
  EXPECT_TRUE(it.reset());
  EXPECT_EQ(it.index(), 0);

  Iterator none(notAMesh, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);
  EXPECT_EQ(messageOf(status), "The iterator is not on a mesh");
  // Off the mesh isDone returns true so that loops end, but its status tells this apart from a
  // walk that has finished.
  EXPECT_TRUE(none.isDone(&status));
  EXPECT_EQ(status, MS::kInvalidParameter);
  EXPECT_EQ(none.count(&status), 0);
  EXPECT_EQ(none.next(), MS::kInvalidParameter);
  EXPECT_EQ(none.reset(), MS::kInvalidParameter);
  EXPECT_EQ(none.setIndex(0, prev), MS::kInvalidParameter);
  EXPECT_EQ(none.getNormal(n), MS::kInvalidParameter);
}

}  // namespace

TEST_F(MeshFacade, IteratorsShareOneWalkAndItsErrors) {
  planeUnderTransform();
  MDagPath transformPath;
  MDagPath::getAPathTo(transform, transformPath);
  expectSharedWalk<MItMeshVertex>(shape, transformPath, transform, 9,
                                  "The iterator is past the last vertex");
  expectSharedWalk<MItMeshPolygon>(shape, transformPath, transform, 4,
                                   "The iterator is past the last polygon");
  int prev = 0;
  MItMeshPolygon faces(shape);
  EXPECT_EQ(messageOf(faces.setIndex(4, prev)), "Polygon 4 is out of range");
  MItMeshVertex vertices(shape);
  EXPECT_EQ(messageOf(vertices.setIndex(9, prev)), "Vertex 9 is out of range");

  // The geometry iterator: the same walk, and world space through the path.
  MItGeometry points(transformPath);
  EXPECT_EQ(points.count(), 9);
  EXPECT_EQ(points.position(MSpace::kWorld), MPoint(-2 + 1, 2, 1 + 3));
  // The iterator is on vertex 0, and world (1, 2, 4) maps back to object (0, 0, 1).
  ASSERT_TRUE(points.setPosition(MPoint(1, 2, 4), MSpace::kWorld));
  EXPECT_EQ(points.position(), MPoint(0, 0, 1));
  while (!points.isDone()) points.next();
  MStatus status;
  points.position(MSpace::kObject, &status);
  EXPECT_EQ(messageOf(status), "The iterator is past the last point");
  EXPECT_EQ(points.setPosition(MPoint()), MS::kFailure);
  // The transform's object is refused although its path was accepted above: the search for a shape
  // happens only for a path.
  MItGeometry none(transform, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);
  EXPECT_TRUE(none.isDone());
  MPointArray all;
  EXPECT_EQ(none.allPositions(all), MS::kInvalidParameter);
}
