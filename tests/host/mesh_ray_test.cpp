// The ray index against the brute-force references: hits, misses, both directions, maximum
// parameter, tolerance, ties, refits after moves, and closest points.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/Primitives.h"
#include "mesh/RayIndex.h"

using namespace host;

namespace {

// A mesh with n-gons and an interior fold, so triangles overlap along rays.
Mesh bumpyMesh() {
  Mesh m = makeSphere(1.0, 24, 12);
  auto pts = m.positions();
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i].x *= 1.0f + 0.3f * float(i % 5) / 5.0f;
  m.setPositions(pts);
  return m;
}

std::vector<Ray> randomRays(const Mesh& m, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> box(-2.5, 2.5), dir(-1.0, 1.0);
  std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) {
    Ray r{{box(rng), box(rng), box(rng)}, {}};
    if (i % 3 == 0) {
      r.direction = {dir(rng), dir(rng), dir(rng)};  // mostly misses
    } else {
      // Aimed near a vertex: mostly hits, some through edges and corners.
      const Vec3d target =
          Vec3d(m.position(vertex(rng))) + Vec3d(dir(rng), dir(rng), dir(rng)) * 0.05;
      r.direction = (target - r.origin) * (0.5 + (i % 4));
    }
    rays.push_back(r);
  }
  return rays;
}

void expectSameHit(const std::optional<RayHit>& got, const std::optional<RayHit>& want) {
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->face, want->face);
  EXPECT_EQ(got->triangle, want->triangle);
  EXPECT_EQ(got->faceTriangle, want->faceTriangle);
  EXPECT_EQ(got->param, want->param);
  EXPECT_EQ(got->point, want->point);
  EXPECT_EQ(got->bary0, want->bary0);
  EXPECT_EQ(got->bary1, want->bary1);
}

struct QueryCase {
  const char* name;
  RayQuery query;
};
const QueryCase kQueries[] = {
    {"one direction", {INFINITY, false, 0.0}}, {"both directions", {INFINITY, true, 0.0}},
    {"short maximum", {0.4, false, 0.0}},      {"short maximum, both", {0.3, true, 0.0}},
    {"tolerance", {999999.0, false, 0.1}},     {"tolerance, both", {9999.0, true, 0.1}},
};

int checkAgainstBruteForce(const Mesh& m, const std::vector<Ray>& rays) {
  int hits = 0;
  for (const QueryCase& qc : kQueries) {
    SCOPED_TRACE(qc.name);
    for (std::size_t i = 0; i < rays.size(); ++i) {
      SCOPED_TRACE("ray " + std::to_string(i));
      const auto want = bruteForceClosestHit(m, rays[i], qc.query);
      expectSameHit(m.rayIndex().closestHit(m, rays[i], qc.query), want);
      EXPECT_EQ(m.rayIndex().anyHit(m, rays[i], qc.query), want.has_value());
      EXPECT_EQ(bruteForceAnyHit(m, rays[i], qc.query), want.has_value());
      hits += want.has_value();
    }
  }
  return hits;
}

}  // namespace

TEST(RayIndex, EqualsBruteForceOnRandomRays) {
  struct MeshCase {
    const char* name;
    Mesh mesh;
  };
  const MeshCase meshes[] = {{"plane", makePlane(3, 2, 17, 11)},
                             {"cube", makeCube(2, 1, 1.5, 3, 2, 2)},
                             {"bumpy sphere", bumpyMesh()}};
  for (const MeshCase& mc : meshes) {
    SCOPED_TRACE(mc.name);
    const auto rays = randomRays(mc.mesh, 300, 7);
    const int hits = checkAgainstBruteForce(mc.mesh, rays);
    // The ray set must exercise both outcomes.
    EXPECT_GT(hits, 300);
    EXPECT_LT(hits, 6 * 300);
  }
}

TEST(RayIndex, HitDetailsOnAPlane) {
  const Mesh m = makePlane(2, 2, 2, 2);
  // Straight down onto face 3 (x > 0, z < 0), from height 2 with a direction of length 4.
  const Ray down{{0.5, 2, -0.25}, {0, -4, 0}};
  auto hit = m.rayIndex().closestHit(m, down, {});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->face, 3);
  EXPECT_DOUBLE_EQ(hit->param, 0.5);
  EXPECT_DOUBLE_EQ(hit->point.x, 0.5);
  EXPECT_DOUBLE_EQ(hit->point.z, -0.25);
  // The weights rebuild the point from the triangle's corners.
  const auto tri = m.topology().triangle(hit->triangle);
  const Vec3d p = Vec3d(m.position(tri[0])) * hit->bary0 + Vec3d(m.position(tri[1])) * hit->bary1 +
                  Vec3d(m.position(tri[2])) * (1 - hit->bary0 - hit->bary1);
  EXPECT_NEAR(p.x, 0.5, 1e-12);
  EXPECT_NEAR(p.z, -0.25, 1e-12);
  // Pointing away: a miss in one direction, a hit at -0.5 in both.
  const Ray up{{0.5, 2, -0.25}, {0, 4, 0}};
  EXPECT_FALSE(m.rayIndex().closestHit(m, up, {}));
  hit = m.rayIndex().closestHit(m, up, {INFINITY, true, 0.0});
  ASSERT_TRUE(hit);
  EXPECT_DOUBLE_EQ(hit->param, -0.5);
  // The maximum parameter is inclusive.
  EXPECT_TRUE(m.rayIndex().closestHit(m, down, {0.5, false, 0.0}));
  EXPECT_FALSE(m.rayIndex().closestHit(m, down, {0.49, false, 0.0}));
  // Just outside the plane's edge: only a tolerant query hits.
  const Ray outside{{1.02, 1, 0.5}, {0, -1, 0}};
  EXPECT_FALSE(m.rayIndex().closestHit(m, outside, {}));
  EXPECT_TRUE(m.rayIndex().closestHit(m, outside, {INFINITY, false, 0.1}));
  expectSameHit(m.rayIndex().closestHit(m, outside, {INFINITY, false, 0.1}),
                bruteForceClosestHit(m, outside, {INFINITY, false, 0.1}));
  // A zero or non-finite direction hits nothing.
  EXPECT_FALSE(m.rayIndex().closestHit(m, {{0, 1, 0}, {0, 0, 0}}, {}));
  EXPECT_FALSE(m.rayIndex().closestHit(m, {{0, 1, 0}, {NAN, -1, 0}}, {}));
}

TEST(RayIndex, EdgeHitsGoToTheLowerFace) {
  const Mesh m = makePlane(2, 2, 2, 2);
  // x = 0 is the edge between faces 0 and 1; the centre vertex is shared by all four faces.
  for (const Ray& r :
       {Ray{{0, 1, 0.5}, {0, -1, 0}}, Ray{{0, 1, 0}, {0, -1, 0}}, Ray{{0.5, 1, 0}, {0, -1, 0}}}) {
    const auto want = bruteForceClosestHit(m, r, {});
    ASSERT_TRUE(want);
    expectSameHit(m.rayIndex().closestHit(m, r, {}), want);
  }
  EXPECT_EQ(m.rayIndex().closestHit(m, {{0, 1, 0}, {0, -1, 0}}, {})->face, 0);
  EXPECT_EQ(m.rayIndex().closestHit(m, {{0.5, 1, 0}, {0, -1, 0}}, {})->face, 1);
}

TEST(RayIndex, RefitAfterMovesStillEqualsBruteForce) {
  Mesh m = makeSphere(1.0, 40, 20);
  const auto rays = randomRays(m, 200, 11);
  (void)m.rayIndex();
  const RayIndex* built = &m.rayIndex();
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1);
  std::uniform_real_distribution<float> push(-0.4f, 0.6f);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto pts = m.positions();
    for (int i = 0; i < m.numVertices() / 100 + 1; ++i) {
      Vec3f& p = pts[vertex(rng)];
      const float s = 1.0f + push(rng);
      p = {p.x * s, p.y * s, p.z * s};
    }
    m.setPositions(pts);
    m.setPosition(vertex(rng), {0.0f, 1.8f, 0.0f});  // one vertex far out
    EXPECT_EQ(&m.rayIndex(), built) << "a small move must refit, not rebuild";
    checkAgainstBruteForce(m, rays);
  }
}

TEST(RayIndex, ClosestPointEqualsBruteForce) {
  const Mesh meshes[] = {bumpyMesh(), makePlane(2, 2, 5, 3), makeCube(1, 1, 1, 2, 2, 2)};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> box(-2.0, 2.0);
  for (const Mesh& m : meshes)
    for (int i = 0; i < 300; ++i) {
      const Vec3d p{box(rng), box(rng), box(rng)};
      const auto want = bruteForceClosestPoint(m, p);
      const auto got = m.rayIndex().closestPoint(m, p);
      ASSERT_TRUE(want && got);
      EXPECT_EQ(got->face, want->face);
      EXPECT_EQ(got->triangle, want->triangle);
      EXPECT_EQ(got->distanceSquared, want->distanceSquared);
      EXPECT_EQ(got->point, want->point);
    }
  const Mesh plane = makePlane(2, 2, 2, 2);
  const auto above = plane.rayIndex().closestPoint(plane, {0.5, 3, -0.5});
  ASSERT_TRUE(above);
  EXPECT_EQ(above->face, 3);
  EXPECT_DOUBLE_EQ(above->distanceSquared, 9.0);
  const auto beyond = plane.rayIndex().closestPoint(plane, {3, 0, 0});  // nearest is the edge x = 1
  EXPECT_DOUBLE_EQ(beyond->point.x, 1.0);
  EXPECT_EQ(beyond->face, 1);
}

TEST(RayIndex, ExponentiallySpacedMeshEqualsBruteForce) {
  // Vertex spacing doubling along X would make a middle-split tree as deep as the mesh is long.
  std::vector<Vec3f> pts;
  std::vector<int> counts, ids;
  constexpr int kColumns = 270;  // x from 2^-145 to 2^124
  for (int i = 0; i < kColumns; ++i) {
    const float x = std::ldexp(1.0f, i - 145);
    pts.push_back({x, 0, 0});
    pts.push_back({x, 0, 1});
  }
  for (int i = 0; i + 1 < kColumns; ++i) {
    counts.push_back(4);
    ids.insert(ids.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  }
  auto m = Mesh::create(pts, counts, ids);
  ASSERT_TRUE(m);
  for (int i = 0; i + 1 < kColumns; i += 7) {
    const double x = 0.5 * (double(pts[2 * i].x) + double(pts[2 * i + 2].x));
    const Ray r{{x, 1, 0.5}, {0, -1, 0}};
    const auto want = bruteForceClosestHit(*m, r, {});
    ASSERT_TRUE(want) << i;
    expectSameHit(m->rayIndex().closestHit(*m, r, {}), want);
    EXPECT_EQ(want->face, i);
  }
  // A ray in the plane of the strip passes through every box: the whole tree is walked.
  for (const Ray& r : {Ray{{-1, 0, 0.5}, {1, 0, 0}}, Ray{{-1, 1e-30, 0.5}, {1, -1e-31, 0}}}) {
    expectSameHit(m->rayIndex().closestHit(*m, r, {INFINITY, true, 0.1}),
                  bruteForceClosestHit(*m, r, {INFINITY, true, 0.1}));
    EXPECT_EQ(m->rayIndex().anyHit(*m, r, {INFINITY, true, 0.1}),
              bruteForceAnyHit(*m, r, {INFINITY, true, 0.1}));
  }
}

namespace {

// Moves a few patches (a vertex and two rings of neighbours) each by its own offset, as a brush
// would, so whole triangles leave their old boxes; records the moved vertices.
void pushSomeVertices(Mesh& m, unsigned seed, std::vector<int>& moved) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1);
  std::uniform_real_distribution<float> push(-0.5f, 0.5f);
  for (int patch = 0; patch < 3; ++patch) {
    std::vector<int> ids{vertex(rng)};
    for (int ring = 0; ring < 2; ++ring)
      for (const int v : std::vector<int>(ids))
        for (const int w : m.neighbours(v))
          if (std::find(ids.begin(), ids.end(), w) == ids.end()) ids.push_back(w);
    const Vec3f d{push(rng), push(rng), push(rng)};
    for (const int v : ids) {
      const Vec3f p = m.position(v);
      m.setPosition(v, {p.x + d.x, p.y + d.y, p.z + d.z});
    }
    moved.insert(moved.end(), ids.begin(), ids.end());
  }
}

// Random rays, and rays from outside at faces by the moved vertices where each mesh has them:
// those are the ones a stale box would get wrong.
std::vector<Ray> raysAtMoves(const Mesh& a, const Mesh& b, const std::vector<int>& moved) {
  std::vector<Ray> rays = randomRays(a, 30, 5);
  for (const Mesh* m : {&a, &b})
    for (std::size_t i = 0; i < moved.size(); i += 3) {
      const int f = m->connectedFaces(moved[i]).front();
      Vec3d c;
      for (const int w : m->faceVertices(f)) c += Vec3d(m->position(w));
      c = c * (1.0 / m->faceVertexCount(f));
      rays.push_back({c * 3.0, c * -2.0});
    }
  return rays;
}

}  // namespace

TEST(RayIndex, CopiesBorrowTheIndexAndStayEqualToBruteForce) {
  const Mesh shape = makeSphere(1.0, 32, 16);
  // Who is edited and queried when, around one copy.
  struct Case {
    const char* name;
    bool originalMovesBeforeCopy;  // moves the original has not refitted yet travel with the copy
    bool editOriginalAfter, queryOriginalFirst, editCopy;
  };
  const Case cases[] = {
      {"copy edited", false, false, false, true},
      {"original edited, copy untouched", false, true, true, false},
      {"both edited, original queried first", false, true, true, true},
      {"both edited, copy queried first", false, true, false, true},
      {"pending moves copied, both edited", true, true, true, true},
      {"pending moves copied, copy queried first", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> moved;
    Mesh original = shape;
    (void)original.rayIndex();
    if (c.originalMovesBeforeCopy) pushSomeVertices(original, 1, moved);
    Mesh copy = original;
    if (c.editOriginalAfter) pushSomeVertices(original, 2, moved);
    if (c.editCopy) pushSomeVertices(copy, 3, moved);
    // A copy of a copy that never queried borrows the same index.
    Mesh second = copy;
    pushSomeVertices(second, 4, moved);
    const auto rays = raysAtMoves(original, copy, moved);
    if (c.queryOriginalFirst) checkAgainstBruteForce(original, rays);
    checkAgainstBruteForce(copy, rays);
    checkAgainstBruteForce(original, rays);
    checkAgainstBruteForce(second, raysAtMoves(second, copy, moved));
  }
  // The index of a dropped original is not kept alive by its copies.
  std::vector<int> moved;
  auto original = std::make_unique<Mesh>(shape);
  (void)original->rayIndex();
  Mesh copy = *original;
  original.reset();
  pushSomeVertices(copy, 6, moved);
  checkAgainstBruteForce(copy, raysAtMoves(copy, shape, moved));
}
