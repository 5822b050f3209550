// A mesh edited many times answers normal, ray and closest-point queries exactly as a new mesh
// built from the same positions, whichever way its positions were written and its normals read
// in between (one at a time, all at once, or through a copy).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/Primitives.h"
#include "mesh/RayIndex.h"

using namespace host;

namespace {

Mesh rebuilt(const Mesh& m) {
  std::vector<int> counts;
  for (int f = 0; f < m.numFaces(); ++f) counts.push_back(m.faceVertexCount(f));
  return *Mesh::create(m.positions(), counts, m.topology().faceVertexIds());
}

void expectSameHit(const std::optional<RayHit>& got, const std::optional<RayHit>& want) {
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->triangle, want->triangle);
  EXPECT_EQ(got->param, want->param);
  EXPECT_EQ(got->point, want->point);
  EXPECT_EQ(got->bary0, want->bary0);
  EXPECT_EQ(got->bary1, want->bary1);
}

// Moves a few vertices around a random one, the way a brush does: one by one, as a range, or one
// coordinate of a range.
void randomEdit(Mesh& m, std::mt19937& rng) {
  std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1), kind(0, 2), span(1, 12);
  std::uniform_real_distribution<float> nudge(-0.15f, 0.15f);
  const int first = vertex(rng);
  const int count = std::min(span(rng), m.numVertices() - first);
  switch (kind(rng)) {
    case 0:
      for (int v = first; v < first + count; ++v) {
        const Vec3f p = m.position(v);
        m.setPosition(v, {p.x + nudge(rng), p.y + nudge(rng), p.z + nudge(rng)});
      }
      break;
    case 1: {
      std::vector<Vec3f> block;
      for (int v = first; v < first + count; ++v) {
        const Vec3f p = m.position(v);
        block.push_back({p.x * (1 + nudge(rng)), p.y, p.z + nudge(rng)});
      }
      m.setPositions(std::size_t(first), block);
      break;
    }
    default: {
      std::vector<float> ys;
      for (int v = first; v < first + count; ++v) ys.push_back(m.position(v).y + nudge(rng));
      m.setCoordinates(std::size_t(first), 1, ys);
    }
  }
}

// Rays from outside the unit box aimed at random vertices, in both query kinds the stroke engine
// uses (one direction with a tolerance; both directions).
void expectRaysAsBruteForce(const Mesh& m, std::mt19937& rng) {
  std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1);
  std::uniform_real_distribution<double> box(-3.0, 3.0);
  const RayQuery queries[] = {{999999.0, false, 0.1}, {9999.0, true, 0.0}};
  for (int i = 0; i < 6; ++i) {
    const Vec3d origin{box(rng), box(rng), box(rng)};
    const Ray ray{origin, Vec3d(m.position(vertex(rng))) - origin};
    for (const RayQuery& q : queries) {
      expectSameHit(m.rayIndex().closestHit(m, ray, q), bruteForceClosestHit(m, ray, q));
      EXPECT_EQ(m.rayIndex().anyHit(m, ray, q), bruteForceAnyHit(m, ray, q));
    }
    const auto near = m.rayIndex().closestPoint(m, origin * 0.3);
    const auto want = bruteForceClosestPoint(m, origin * 0.3);
    ASSERT_EQ(near.has_value(), want.has_value());
    if (want) {
      EXPECT_EQ(near->distanceSquared, want->distanceSquared);
    }
  }
}

}  // namespace

TEST(MeshEditedQueries, EqualAFreshMeshAfterRandomEditsAndReads) {
  struct MeshCase {
    const char* name;
    Mesh mesh;
  };
  MeshCase meshes[] = {{"sphere (quads, pole fans)", makeSphere(1.0, 24, 12)},
                       {"plane", makePlane(2, 2, 20, 20)},
                       {"cube", makeCube(1.5, 1, 1, 4, 3, 3)}};
  for (MeshCase& mc : meshes) {
    SCOPED_TRACE(mc.name);
    Mesh& m = mc.mesh;
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> vertex(0, m.numVertices() - 1);
    std::uniform_int_distribution<int> face(0, m.numFaces() - 1), reading(0, 4), edits(1, 4);
    (void)m.vertexNormals();  // normals and the ray index exist before the edits
    (void)m.rayIndex();
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      for (int e = edits(rng); e > 0; --e) randomEdit(m, rng);
      const Mesh fresh = rebuilt(m);
      switch (reading(rng)) {
        case 0:  // a few normals one at a time, as the brush's hit and centres read them
          for (int i = 0; i < 8; ++i) {
            const int f = face(rng), v = vertex(rng);
            EXPECT_EQ(m.faceNormal(f), fresh.faceNormal(f)) << "face " << f;
            EXPECT_EQ(m.vertexNormal(v), fresh.vertexNormal(v)) << "vertex " << v;
          }
          break;
        case 1:  // every normal one at a time, as a redraw around moved vertices reads them
          for (int v = 0; v < m.numVertices(); ++v)
            ASSERT_EQ(m.vertexNormal(v), fresh.vertexNormal(v)) << "vertex " << v;
          break;
        case 2: EXPECT_EQ(m.vertexNormals(), fresh.vertexNormals()); break;
        case 3: {  // a copy taken between edits, then edited on its own
          Mesh copy = m;
          randomEdit(copy, rng);
          EXPECT_EQ(copy.vertexNormals(), rebuilt(copy).vertexNormals());
          break;
        }
        default: expectRaysAsBruteForce(m, rng);
      }
    }
    const Mesh fresh = rebuilt(m);
    EXPECT_EQ(m.vertexNormals(), fresh.vertexNormals());
    for (int f = 0; f < m.numFaces(); ++f) ASSERT_EQ(m.faceNormal(f), fresh.faceNormal(f)) << f;
    expectRaysAsBruteForce(m, rng);
  }
}
