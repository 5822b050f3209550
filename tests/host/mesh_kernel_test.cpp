// The kernel mesh: primitives, adjacency, normals, copy-on-write copies and validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"

using namespace host;

namespace {

// Checks the kernel mesh directly, without the scene or function sets, by building small meshes
// whose ids, normals and adjacency can be worked out by hand. Meshes come from the primitive
// builders or from raw positions and face lists. Tests then edit them and compare the result with
// known values, with a mesh rebuilt from scratch or with a copy taken earlier. That comparison
// covers two kinds of shared state: normals kept between calls and storage shared between copies.
// Creation errors come back as text, while validate reports problems in a mesh that already
// exists.
Vec3d centroid(const Mesh& m, int f) {
  Vec3d c;
  for (int v : m.faceVertices(f)) c += Vec3d(m.position(v));
  return c * (1.0 / m.faceVertexCount(f));
}

// A span has no equality operator, so the ids are copied into a vector that EXPECT_EQ can compare
// and print.
std::vector<int> ids(std::span<const int> s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(MeshPrimitives, PlaneRunsRowByRowFromMinusXPlusZ) {
  // The plane is 2 wide and 4 deep with 2 x 3 faces, which gives 3 x 4 = 12 vertices, three to a
  // row.
  const Mesh m = makePlane(2.0, 4.0, 2, 3);
  ASSERT_TRUE(validate(m).empty());
  EXPECT_EQ(m.numVertices(), 12);
  EXPECT_EQ(m.numFaces(), 6);
  EXPECT_EQ(m.position(0), (Vec3f{-1, 0, 2}));
  EXPECT_EQ(m.position(1), (Vec3f{0, 0, 2}));
  EXPECT_EQ(m.position(2), (Vec3f{1, 0, 2}));
  // Each row moves by 4 / 3 towards -Z, so vertex 3, the first of the second row, is at z = 2 - 4
  // / 3.
  EXPECT_FLOAT_EQ(m.position(3).z, float(2.0 - 4.0 / 3));
  EXPECT_EQ(m.position(11), (Vec3f{1, 0, -2}));
  EXPECT_EQ(ids(m.faceVertices(0)), (std::vector<int>{0, 1, 4, 3}));
  // Face 5 is in row 2, column 1, so its first vertex is 2 * 3 + 1 = 7. The far side of the quad
  // runs backwards, 11 then 10, to keep the winding facing +Y.
  EXPECT_EQ(ids(m.faceVertices(5)), (std::vector<int>{7, 8, 11, 10}));
  // UV (0,0) at the first vertex, u along X, v towards -Z.
  ASSERT_TRUE(m.hasUVs());
  // UVs are looked up by face and corner, not by vertex. Corner 2 of face 5 is vertex 11, at the
  // far end of the plane.
  const int first = m.faceVertexUV(0, 0), last = m.faceVertexUV(5, 2);
  EXPECT_EQ(m.uvs().u[first], 0.f);
  EXPECT_EQ(m.uvs().v[first], 0.f);
  EXPECT_EQ(m.uvs().u[last], 1.f);
  EXPECT_EQ(m.uvs().v[last], 1.f);
  for (int f = 0; f < m.numFaces(); ++f) EXPECT_EQ(m.faceNormal(f), (Vec3f{0, 1, 0}));
  for (int v = 0; v < m.numVertices(); ++v) EXPECT_EQ(m.vertexNormal(v), (Vec3f{0, 1, 0}));
}

TEST(MeshAdjacency, PlaneNeighboursInEdgeOrder) {
  const Mesh m = makePlane(1, 1, 2, 2);
  // Three rows and three columns of vertices, each joined by two edges, give 6 + 6 = 12.
  EXPECT_EQ(m.numEdges(), 12);
  EXPECT_EQ(ids(m.neighbours(4)), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(ids(m.neighbours(0)), (std::vector<int>{1, 3}));
  EXPECT_EQ(ids(m.neighbours(8)), (std::vector<int>{5, 7}));
  EXPECT_EQ(m.connectedFaces(4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(m.connectedFaces(2), (std::vector<int>{1}));
}

TEST(MeshAdjacency, ClosedPrimitivesAreConsistent) {
  struct Case {
    const char* name;
    Mesh mesh;
  };
  const Case cases[] = {{"cube 1", makeCube(1, 2, 3)},
                        {"cube 3x2x4", makeCube(1, 1, 1, 3, 2, 4)},
                        {"sphere 8x5", makeSphere(1.0, 8, 5)},
                        {"sphere 20x10", makeSphere(2.0, 20, 10)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = c.mesh;
    EXPECT_TRUE(validate(m).empty());
    // Vertices minus edges plus faces must be 2. The plain cube gives 8 - 12 + 6 and the 8 x 5
    // sphere 34 - 72 + 40.
    EXPECT_EQ(m.numVertices() - m.numEdges() + m.numFaces(), 2);  // a closed genus-0 surface
    // Every edge borders exactly two faces and every face faces outwards.
    std::vector<int> degree(m.numVertices(), 0);
    // Each edge is counted at both ends, so a duplicate or missing edge makes the degree differ
    // from the neighbour count.
    for (const auto& e : m.edges()) {
      ++degree[e[0]];
      ++degree[e[1]];
    }
    for (int v = 0; v < m.numVertices(); ++v) EXPECT_EQ(degree[v], int(m.neighbours(v).size()));
    // These shapes are convex and centred on the origin, so the direction from the origin to a
    // face's centre points outwards and a positive dot product means the face does too.
    for (int f = 0; f < m.numFaces(); ++f)
      EXPECT_GT(dot(Vec3d(m.faceNormal(f)), centroid(m, f)), 0.0) << "face " << f;
  }
}

TEST(MeshAdjacency, SpherePolesAndRings) {
  const Mesh m = makeSphere(1.0, 6, 4);
  ASSERT_EQ(m.numVertices(), 6 * 3 + 2);
  // The three rings of six vertices take ids 0 to 17, and the two poles follow them.
  const int bottom = 18, top = 19;
  EXPECT_EQ(m.position(bottom), (Vec3f{0, -1, 0}));
  EXPECT_EQ(m.position(top), (Vec3f{0, 1, 0}));
  EXPECT_EQ(m.neighbours(bottom).size(), 6u);
  EXPECT_EQ(m.neighbours(top).size(), 6u);
  // A ring vertex has two neighbours on its ring, one above and one below. On the outer rings one
  // of these is a pole.
  for (int v = 0; v < 18; ++v) EXPECT_EQ(m.neighbours(v).size(), 4u) << v;
  EXPECT_EQ(m.position(0).x, float(std::cos(-M_PI / 4)));  // ring 1 starts at +X
}

TEST(MeshNormals, CubeCornersAreDiagonalAndSphereIsRadial) {
  const Mesh cube = makeCube(2, 2, 2);
  for (int v = 0; v < cube.numVertices(); ++v) {
    const Vec3d p(cube.position(v)), n(cube.vertexNormal(v));
    // A corner such as (1, 1, 1) is at distance sqrt(3) from the centre, and its three faces count
    // equally, so the normal is the position divided by sqrt(3).
    EXPECT_NEAR(n.x, p.x / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(n.y, p.y / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(n.z, p.z / std::sqrt(3.0), 1e-6);
  }
  const Mesh sphere = makeSphere(3.0, 24, 12);
  for (int v = 0; v < sphere.numVertices(); ++v) {
    const Vec3d radial = normalized(Vec3d(sphere.position(v)));
    // Flat faces only approximate the sphere, so the normal may lean up to about 2.5 degrees from
    // the radius.
    EXPECT_GT(dot(Vec3d(sphere.vertexNormal(v)), radial), 0.999) << v;
  }
}

TEST(MeshNormals, NewellNormalOfConcaveNgon) {
  // An L-shaped hexagon, counter-clockwise in XY, then tilted: the normal must follow.
  const std::vector<Vec3f> pts = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  const int count = 6;
  const std::vector<int> face = {0, 1, 2, 3, 4, 5};
  auto m = Mesh::create(pts, {&count, 1}, face);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->faceNormal(0), (Vec3f{0, 0, 1}));
  // A face with n corners splits into n - 2 triangles, here 6 - 2 = 4.
  EXPECT_EQ(m->numTriangles(), 4);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(m->vertexNormal(v), (Vec3f{0, 0, 1}));
}

// The same positions and faces in a new mesh, which computes everything from scratch.
Mesh rebuilt(const Mesh& m) {
  std::vector<int> counts;
  for (int f = 0; f < m.numFaces(); ++f) counts.push_back(m.faceVertexCount(f));
  // Only positions and faces are passed on, so UVs and explicit normals do not carry over; the
  // comparisons need meshes whose normals are all computed.
  return *Mesh::create(m.positions(), counts, m.topology().faceVertexIds());
}

TEST(MeshNormals, UpdatedNormalsEqualAFreshComputation) {
  Mesh m = makeSphere(1.0, 16, 8);
  (void)m.vertexNormals();  // computed once, then brought up to date after the moves
  m.setPosition(3, {0.5f, 0.2f, 0.1f});
  m.setPosition(40, {1.5f, -0.2f, 0.3f});
  auto pts = m.positions();
  pts[100].y += 0.25f;
  // The array was read after the two single moves, so vertex 100 alone differs and the returned
  // count of changed vertices is 1.
  EXPECT_EQ(m.setPositions(pts), 1u);
  const Mesh fresh = rebuilt(m);
  const auto a = m.vertexNormals(), b = fresh.vertexNormals();
  // The comparison is exact: updating normals after a move must give the same floats as computing
  // them all again.
  for (int v = 0; v < m.numVertices(); ++v) EXPECT_EQ(a[v], b[v]) << v;
  for (int f = 0; f < m.numFaces(); ++f) EXPECT_EQ(m.faceNormal(f), fresh.faceNormal(f)) << f;
  // A copy keeps the computed normals, and the two update independently.
  Mesh copy = m;
  copy.setPosition(3, {0.0f, 0.0f, 2.0f});
  EXPECT_EQ(m.vertexNormals(), a);
  EXPECT_EQ(copy.vertexNormals(), rebuilt(copy).vertexNormals());
  EXPECT_NE(copy.vertexNormal(3), a[3]);
}

TEST(MeshNormals, WritingBackComputedNormalsKeepsThemComputed) {
  Mesh m = makePlane(1, 1, 3, 3);
  auto normals = m.vertexNormals();
  // A written normal equal to the computed one is not stored as explicit, so the vertex keeps
  // following later moves. After normal 5 is changed below, that vertex alone becomes explicit.
  m.setVertexNormals(normals);
  for (int v = 0; v < m.numVertices(); ++v) EXPECT_FALSE(m.hasExplicitNormal(v));
  normals[5] = {1, 0, 0};
  m.setVertexNormals(normals);
  EXPECT_TRUE(m.hasExplicitNormal(5));
  EXPECT_EQ(m.vertexNormal(5), (Vec3f{1, 0, 0}));
  EXPECT_EQ(m.vertexNormal(4), (Vec3f{0, 1, 0}));
  const Mesh copy = m;
  EXPECT_EQ(copy.vertexNormal(5), (Vec3f{1, 0, 0}));
}

TEST(MeshCopy, CopiesShareUntouchedChunksAndStayIndependent) {
  Mesh original = makePlane(1, 1, 199, 199);  // 40000 vertices, several chunks
  const auto before = original.positions();
  Mesh copy = original;
  // Comparing addresses shows that both meshes use one topology object, not two equal ones.
  EXPECT_EQ(&copy.topology(), &original.topology());
  // The first write to a shared chunk has to clone it, or the new position would show up in the
  // original as well.
  copy.setPosition(7, {9, 9, 9});
  EXPECT_EQ(original.positions(), before);
  EXPECT_EQ(copy.position(7), (Vec3f{9, 9, 9}));
  // Only the chunk holding vertex 7 was cloned.
  const auto& store = copy.positionStore();
  EXPECT_FALSE(store.chunkShared(0));
  for (std::size_t c = 1; c < store.chunkCount(); ++c) EXPECT_TRUE(store.chunkShared(c)) << c;
  // Writing the original now leaves the copy alone too.
  original.setPosition(30000, {1, 2, 3});
  EXPECT_EQ(copy.position(30000), before[30000]);
  // Writing unchanged values clones nothing.
  Mesh third = original;
  // Setting equal values counts as zero changes, and the chunks stay shared even though every
  // position was passed in.
  EXPECT_EQ(third.setPositions(original.positions()), 0u);
  for (std::size_t c = 0; c < third.positionStore().chunkCount(); ++c)
    EXPECT_TRUE(third.positionStore().chunkShared(c));
}

// Each case breaks one rule of the face list, and the message must name the face, vertex or count
// at fault. With four points the valid ids are 0 to 3. Counts of {3, 3} need six ids, so four are
// too few, while a count of {3} leaves one of four unused.
TEST(MeshCreate, RejectsBrokenFaceLists) {
  const std::vector<Vec3f> pts(4);
  struct Case {
    const char* name;
    std::vector<int> counts, ids;
    const char* error;
  };
  const Case cases[] = {
      {"two-vertex face", {2}, {0, 1}, "face 0 has 2 vertices"},
      {"vertex out of range", {3}, {0, 1, 4}, "face 0 uses vertex 4"},
      {"negative vertex", {3, 3}, {0, 1, 2, 0, -1, 2}, "face 1 uses vertex -1"},
      {"counts exceed ids", {3, 3}, {0, 1, 2, 0}, "more face-vertex ids"},
      {"ids left over", {3}, {0, 1, 2, 3}, "face counts add up to 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Mesh::create(pts, c.counts, c.ids, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(MeshCreate, UVsAndValidation) {
  auto m = Mesh::create(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<int>{3},
                        std::vector<int>{0, 1, 2});
  ASSERT_TRUE(m);
  EXPECT_TRUE(validate(*m).empty());
  std::string error;
  // Two UVs allow ids 0 and 1, so id 2 is refused. The next call fails because u has two values
  // and v has one. Neither may leave UVs behind.
  EXPECT_FALSE(m->setUVs({0, 1}, {0, 1}, {0, 1, 2}, &error));
  EXPECT_NE(error.find("uses UV 2"), std::string::npos) << error;
  EXPECT_FALSE(m->setUVs({0, 1}, {0}, {0, 1, 1}, &error));
  EXPECT_FALSE(m->hasUVs());
  EXPECT_TRUE(m->setUVs({0, 1, 0}, {0, 0, 1}, {0, 1, 2}, &error));
  EXPECT_EQ(m->faceVertexUV(0, 2), 2);
  // The kernel setter stores the NaN without complaint, and it is validate that reports it.
  m->setPosition(1, {NAN, 0, 0});
  ASSERT_FALSE(validate(*m).empty());
  EXPECT_NE(validate(*m)[0].find("non-finite"), std::string::npos);
  // Every id here is in range, so create accepts the face; a vertex repeated within a face is
  // found by validate.
  auto repeated =
      Mesh::create(std::vector<Vec3f>(3), std::vector<int>{4}, std::vector<int>{0, 1, 1, 2});
  ASSERT_TRUE(repeated);
  ASSERT_FALSE(validate(*repeated).empty());
  EXPECT_NE(validate(*repeated)[0].find("repeats vertex 1"), std::string::npos);
}
