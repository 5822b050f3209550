// Taking positions and normals from another mesh: the same result as writing its positions and
// normals as arrays, and the changed vertices between two meshes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"

using namespace host;

namespace {

// What the slow path gives: the source's positions and normals written as whole arrays.
Mesh writtenAsArrays(Mesh target, const Mesh& source) {
  target.setPositions(source.positions());
  target.setVertexNormals(source.vertexNormals());
  return target;
}

void expectSameResult(const Mesh& taken, const Mesh& written, const std::string& where) {
  EXPECT_EQ(taken.positions(), written.positions()) << where;
  EXPECT_EQ(taken.vertexNormals(), written.vertexNormals()) << where;
  for (int v = 0; v < taken.numVertices(); ++v)
    ASSERT_EQ(taken.hasExplicitNormal(v), written.hasExplicitNormal(v)) << where << " vertex " << v;
}

Vec3f lifted(Vec3f p, float dy) { return {p.x, p.y + dy, p.z}; }

struct TakeCase {
  const char* name;
  // Edits the source (a copy of the target, or a mesh of its own) and the target after that.
  std::function<void(Mesh& source, Mesh& target)> edit;
};

}  // namespace

TEST(MeshTake, TakingFromAMeshGivesWhatWritingItsArraysGives) {
  const Mesh base = makePlane(1, 1, 40, 40);  // 1681 vertices: several chunks
  const std::vector<TakeCase> cases = {
      {"a few moved vertices",
       [](Mesh& s, Mesh&) { s.setPosition(700, lifted(s.position(700), 0.5f)); }},
      {"the target moved elsewhere",
       [](Mesh&, Mesh& t) { t.setPosition(1600, lifted(t.position(1600), -1.f)); }},
      {"a locked normal on the source",
       [](Mesh& s, Mesh&) {
         auto n = s.vertexNormals();
         n[10] = {1, 0, 0};
         s.setVertexNormals(n);
       }},
      {"locked normals on the target only",
       [](Mesh&, Mesh& t) {
         auto n = t.vertexNormals();
         n[5] = {0, 0, 1};
         t.setVertexNormals(n);
       }},
      {"unshared chunks with equal content",
       [](Mesh& s, Mesh&) {
         s = Mesh(
             *Mesh::create(s.positions(), std::vector<int>(1600, 4), s.topology().faceVertexIds()));
       }},
  };
  for (const TakeCase& c : cases) {
    Mesh source = base, target = base;
    (void)target.vertexNormals();  // the target follows its moves incrementally
    c.edit(source, target);
    const Mesh expected = writtenAsArrays(target, source);
    target.takePositions(source);
    target.takeVertexNormals(source);
    expectSameResult(target, expected, c.name);
    EXPECT_TRUE(target.positionsDifferingFrom(source).empty()) << c.name;
  }
}

TEST(MeshTake, ALockedNormalEqualToTheComputedOneIsTakenAsComputed) {
  // The source locks vertex 0 to the normal it computes once vertex 4 is raised, then raises it:
  // its lock now equals its computed normal, which writing the normals as an array drops.
  Mesh target = makePlane(1, 1, 2, 2);
  Mesh source = target;
  const Vec3f flat4 = source.position(4);
  source.setPosition(4, lifted(flat4, 1.f));
  const Vec3f raisedNormal = source.vertexNormal(0);
  source.setPosition(4, flat4);
  auto n = source.vertexNormals();
  n[0] = raisedNormal;
  source.setVertexNormals(n);
  source.setPosition(4, lifted(flat4, 1.f));
  ASSERT_TRUE(source.hasExplicitNormal(0));
  const Mesh expected = writtenAsArrays(target, source);
  ASSERT_FALSE(expected.hasExplicitNormal(0));
  target.takePositions(source);
  target.takeVertexNormals(source);
  expectSameResult(target, expected, "lock equal to the computed normal");
}

TEST(MeshTake, PositionsTakenCountMovesAndFollowNormalsAndSharing) {
  Mesh source = makeSphere(1.0, 32, 16);
  Mesh target = source;
  (void)target.vertexNormals();
  source.setPosition(3, {0.f, 0.f, 2.f});
  source.setPosition(300, {0.f, 2.f, 0.f});
  EXPECT_EQ(source.positionsDifferingFrom(target), (std::vector<int>{3, 300}));
  EXPECT_EQ(target.takePositions(source), 2u);
  EXPECT_EQ(target.takePositions(source), 0u) << "a second take finds nothing to do";
  EXPECT_TRUE(target.samePositions(source));
  std::vector<int> counts;
  for (int f = 0; f < source.numFaces(); ++f) counts.push_back(source.faceVertexCount(f));
  const Mesh fresh = *Mesh::create(source.positions(), counts, source.topology().faceVertexIds());
  EXPECT_EQ(target.vertexNormals(), fresh.vertexNormals()) << "normals follow the taken moves";
  EXPECT_EQ(target.boundingBox().max.z, 2.f);
  // The taken chunks are the source's: editing either leaves the other alone.
  target.setPosition(3, {0.f, 0.f, 3.f});
  EXPECT_EQ(source.position(3), (Vec3f{0.f, 0.f, 2.f}));
  EXPECT_EQ(source.positionsDifferingFrom(target), (std::vector<int>{3}));
}
