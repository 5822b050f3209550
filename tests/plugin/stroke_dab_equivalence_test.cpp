// The indexed dab against the full scan: random strokes over random meshes, in every mode,
// mirror code and space and vector type, with masks, caps, control and stencils, leave both
// records equal byte for byte, on one thread and on several.
#include <gtest/gtest.h>

#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>

#include "stroke/STDabRunner.h"
#include "stroke/STSymmetry.h"
#include "stroke_fixture.h"

namespace {

using stroke_test::recordOf;

// Compares bytes, not values, so 0.0 and -0.0 count as different and equal NaN patterns as the
// same. The indexed dab must therefore reach bit-identical sums, not merely close ones. The length
// test comes first so that memcmp stays inside both arrays.
bool sameBytes(const MPointArray& a, const MPointArray& b) {
  return a.length() == b.length() &&
         std::memcmp(a.data(), b.data(), sizeof(MPoint) * a.length()) == 0;
}

template <class T>
bool sameValueBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <class T>
bool sameBytes(std::span<const T> a, std::span<const T> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0;
}
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return sameBytes(std::span<const T>(a), std::span<const T>(b));
}

std::vector<int32_t> sorted(std::span<const int32_t> ids) {
  std::vector<int32_t> v(ids.begin(), ids.end());
  std::sort(v.begin(), v.end());
  return v;
}

// The lists of what the record's arrays took since their reset, which the stroke's end and the
// write-back go by: the same entries, in the same order when `sameOrder`.
void expectSameLists(const STPSMeshData& a, const STPSMeshData& b, bool sameOrder) {
  const auto same = [sameOrder](std::span<const int32_t> x, std::span<const int32_t> y) {
    return sameOrder ? std::vector<int32_t>(x.begin(), x.end()) ==
                           std::vector<int32_t>(y.begin(), y.end())
                     : sorted(x) == sorted(y);
  };
  EXPECT_TRUE(same(a.touched.written(), b.touched.written()));
  EXPECT_TRUE(same(a.accumulation.written(), b.accumulation.written()));
  EXPECT_TRUE(same(a.vertexDisplacements.written(), b.vertexDisplacements.written()));
  EXPECT_TRUE(same(a.vertices.editedVertices(), b.vertices.editedVertices()));
  EXPECT_TRUE(same(a.movedVertices(), b.movedVertices()));
  EXPECT_EQ(a.moveCount(), b.moveCount());
}

void expectSameRecords(const STPSMeshData& a, const STPSMeshData& b, const std::string& where) {
  SCOPED_TRACE(where);
  expectSameLists(a, b, false);
  EXPECT_TRUE(sameBytes(a.worldPoints, b.worldPoints));
  EXPECT_TRUE(sameBytes(a.points, b.points));
  EXPECT_TRUE(sameBytes(a.maskWeights, b.maskWeights));
  EXPECT_EQ(a.maskBits, b.maskBits);
  ASSERT_EQ(a.touched.size(), b.touched.size());
  ASSERT_EQ(a.accumulation.size(), b.accumulation.size());
  ASSERT_EQ(a.vertexDisplacements.size(), b.vertexDisplacements.size());
  for (std::size_t v = 0; v < a.vertices.size(); ++v) {
    ASSERT_EQ(a.touched[v], b.touched[v]) << "vertex " << v;
    ASSERT_TRUE(sameValueBytes(a.accumulation[v], b.accumulation[v])) << "vertex " << v;
    ASSERT_TRUE(sameValueBytes(a.vertexDisplacements[v], b.vertexDisplacements[v]))
        << "vertex " << v;
    ASSERT_EQ(a.vertices[v].selected, b.vertices[v].selected) << "vertex " << v;
    ASSERT_EQ(std::memcmp(&a.prevWorldPoint(v), &b.prevWorldPoint(v), sizeof(MPoint)), 0)
        << "vertex " << v;
  }
}

// A cloud of vertices in a box, some clustered, each joined to a few others.
STPSMeshData randomRecord(std::mt19937& rng, int n, const MMatrix& m) {
  std::uniform_real_distribution<double> box(-5.0, 5.0);
  std::vector<MPoint> pts;
  std::vector<std::vector<int>> nb{std::size_t(n)};
  for (int i = 0; i < n; ++i) {
    if (i % 7 == 3 && i > 0)
      pts.push_back(pts[std::size_t(i - 1)]);  // coinciding vertices
    else
      pts.emplace_back(box(rng), box(rng), box(rng));
    // Neighbours are drawn unchecked: a vertex may list itself or the same one twice, and a link
    // need not run both ways.
    for (int k = 0; k < 4; ++k) nb[std::size_t(i)].push_back(int(rng() % unsigned(n)));
  }
  return recordOf(pts, nb, m);
}

MMatrix randomMatrix(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  MTransformationMatrix t;
  const double r[3] = {u(rng), u(rng), u(rng)};
  // The factors stay within 0.55 to 1.45 and 0.7 to 1.3, away from zero, so the matrix can be
  // inverted. Being uneven, they make object and world space differ by more than a rotation.
  const double s[3] = {1.0 + 0.3 * u(rng), 1.0, 1.0 - 0.2 * u(rng)};
  t.setRotation(r, MTransformationMatrix::kXYZ);
  t.setScale(s, MSpace::kTransform);
  t.setTranslation(MVector(u(rng), u(rng), u(rng)), MSpace::kTransform);
  return t.asMatrix();
}

STRampCurve randomRamp(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<STRampCurve::Entry> e;
  for (int i = 0; i < 3; ++i) e.push_back({i, u(rng), u(rng), int(rng() % 4)});
  return STRampCurve(e);
}

// Both records go through the same stroke start: marks and accumulation cleared, the
// snapshot taken, as the record update at a press leaves them.
void startStroke(STPSMeshData& r) {
  // Positions and mask weights are not reset here, so each stroke works on what the one before
  // left.
  r.touched.reset();
  r.vertices.reset();
  r.accumulation.reset();
  r.snapshotPrevWorldPoints();
}

// Moves a few vertices of both records by the same offsets, outside any dab (as a grab step
// does), so the next dab must find them where they went.
void moveSomeVertices(std::mt19937& rng, std::initializer_list<STPSMeshData*> records) {
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  const STPSMeshData& a = **records.begin();
  for (int k = 0; k < 20; ++k) {
    const unsigned v = unsigned(rng() % a.worldPoints.length());
    const MPoint to = a.worldPoints[v] + MVector(u(rng), u(rng), u(rng));
    for (STPSMeshData* r : records) r->moveVertex(v, to);
  }
}

// Gives a few vertices of both records homogeneous positions (w = 2), which the indexed run
// must test as the full scan does.
void makeSomeHomogeneous(std::mt19937& rng, std::initializer_list<STPSMeshData*> records) {
  const STPSMeshData& a = **records.begin();
  for (int k = 0; k < 5; ++k) {
    const unsigned v = unsigned(rng() % a.worldPoints.length());
    const MPoint p = a.worldPoints[v];
    const MPoint to(p.x * 2.0, p.y * 2.0, p.z * 2.0, 2.0);
    for (STPSMeshData* r : records) r->moveVertex(v, to);
  }
}

struct Setting {
  int mode, vectorType, axis, space;
  bool homogeneous = false;
  unsigned threads = 1;  // for the indexed run, with every dab worth splitting
};

void runRandomStrokes(const Setting& set, unsigned seed) {
  std::mt19937 rng(seed);
  const MMatrix m = randomMatrix(rng);
  STPSMeshData full = randomRecord(rng, 400 + int(rng() % 300), m);
  for (std::size_t v = 0; v < full.maskWeights.size(); v += 5) {
    full.maskWeights[v] = double(rng() % 3) / 2.0;  // 0, 0.5 or 1
    full.maskBits[v] = full.maskWeights[v] != 1.0 || v % 10 == 0;
  }
  STPSMeshData fast = full;
  STDabRunner runner;
  runner.setThreading(set.threads, set.threads > 1 ? 0 : STDabRunner::kDefaultMinMembers);
  // On several threads, the indexed run on one thread as well: their lists agree in order.
  STPSMeshData one = full;
  STDabRunner oneRunner;
  oneRunner.setThreading(1, STDabRunner::kDefaultMinMembers);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int stroke = 0; stroke < 3; ++stroke) {
    startStroke(full);
    startStroke(fast);
    startStroke(one);
    STPSCtxData s;
    s.mode = set.mode, s.vectorType = set.vectorType;
    s.radius = 0.5 + 2.5 * (u(rng) + 1.0);
    s.value = u(rng), s.maskScale = 0.5 + u(rng) / 2;
    s.smoothScale = 0.4, s.bulgeScale = 0.3, s.flatScale = 0.1, s.pinchScale = 0.025,
    s.smearScale = 5.0;
    s.useAccumulation = rng() % 2, s.useMask = rng() % 2;
    for (int j = 0; j < 8; ++j)
      s.averagedCenterNormals[std::size_t(j)] = MVector(u(rng), u(rng), u(rng));
    const STRampCurve ramp = randomRamp(rng);
    const bool stencil = rng() % 2;
    runner.beginStroke(fast, s.radius);
    oneRunner.beginStroke(one, s.radius);
    MPoint hit = full.worldPoints[rng() % full.worldPoints.length()];
    MPointArray prev;
    for (int dab = 0; dab < 12; ++dab) {
      s.controlHeld = rng() % 3 == 0;
      hit += MVector(u(rng), u(rng), u(rng)) * 0.6;
      MPointArray centres;
      MVectorArray normals;
      getReflectionPointsAndNormals(hit, centres, MVector(u(rng), u(rng), u(rng)), normals, m,
                                    STReflectAxis(set.axis), STSpace{set.space});
      if (prev.length() != centres.length()) prev = centres;
      STDab d = makeDab(s, centres, normals, prev, full.inclusiveMatrixInverse);
      d.falloff = ramp;
      d.vertexNormal = [](int v) { return MVector(std::sin(v), std::cos(v), 0.5); };
      if (stencil) d.stencil = [](const MPoint& p) { return 0.5 + 0.5 * std::sin(p.x + p.z); };
      const STDabDrawn a = runDabFullScan(d, full);
      const STDabDrawn b = runner.run(d, fast);
      if (set.threads > 1) oneRunner.run(d, one);
      prev = centres;
      if (set.threads > 1) expectSameLists(one, fast, true);
      if (dab % 4 == 1) moveSomeVertices(rng, {&full, &fast, &one});
      if (set.homogeneous && dab == 5) makeSomeHomogeneous(rng, {&full, &fast, &one});
      const std::string where = "stroke " + std::to_string(stroke) + " dab " + std::to_string(dab);
      expectSameRecords(full, fast, where);
      for (int j = 0; j < 8; ++j) {
        ASSERT_EQ(a.writer[std::size_t(j)], b.writer[std::size_t(j)]) << where << " centre " << j;
        ASSERT_EQ(a.vectors[std::size_t(j)], b.vectors[std::size_t(j)]) << where << " centre " << j;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The squared brush test must take exactly the vertices the root takes, down to the last ulp
// at the rim, for radii of every size and for the radii that are no size at all.
TEST(SquaredReach, AgreesWithTheRootAtTheRim) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.01, 100.0);
  // The extremes are where squaring breaks down: 1.7e308 squared overflows to infinity, and a
  // bound of infinity would accept an infinite s whose root is beyond r. A negative or NaN radius
  // must accept nothing, while -0.0 still accepts 0.
  std::vector<double> radii{1.0,     0.1, 3.7,  20.0, 1e-150,   1e150, 1e-300,
                            1.7e308, 0.0, -0.0, -1.0, INFINITY, NAN};
  for (int i = 0; i < 200; ++i) radii.push_back(u(rng));
  for (const double r : radii) {
    const double reach2 = squaredReach(r);
    // Scans around both the plain square and the returned bound, in case they differ. A NaN bound
    // is replaced by 0, because nextafter from NaN stays NaN.
    const double squares[] = {r * r, std::isnan(reach2) ? 0.0 : reach2, 0.0, INFINITY};
    for (const double around : squares) {
      double s = around;
      for (int k = 0; k < 40; ++k) s = std::nextafter(s, 0.0);
      for (int k = 0; k < 80; ++k, s = std::nextafter(s, INFINITY))
        ASSERT_EQ(std::sqrt(s) <= r, s <= reach2) << "r " << r << " s " << s;
    }
  }
}

class FastEqualsFull : public ::testing::TestWithParam<int> {};

TEST_P(FastEqualsFull, OnRandomStrokesInEveryModeAndSymmetry) {
  const int mode = GetParam();
  unsigned seed = 100u * unsigned(mode);
  for (int axis = 0; axis <= 7; ++axis)
    for (int space : {0, 1}) {
      // Sixteen consecutive seeds cover all twelve remainders, so each mode meets every vector
      // type here, though not with every mirror code. The type is taken before the seed is raised:
      // mode 0 begins with type 0 and seed 1.
      const int vectorType = int(seed % 12);  // 11 acts as 4
      SCOPED_TRACE("axis " + std::to_string(axis) + " space " + std::to_string(space) +
                   " vector type " + std::to_string(vectorType));
      runRandomStrokes({mode, vectorType, axis, space}, ++seed);
      if (HasFailure()) return;
    }
}

TEST_P(FastEqualsFull, OnEveryVectorType) {
  for (int vectorType = 0; vectorType <= 11; ++vectorType) {
    SCOPED_TRACE("vector type " + std::to_string(vectorType));
    // Mirror code 7 is the fullest symmetry, and the space alternates with the type. The seeds do
    // not depend on the mode, so all modes get the same meshes.
    runRandomStrokes({GetParam(), vectorType, 7, vectorType % 2}, 9000u + unsigned(vectorType));
    if (HasFailure()) return;
  }
}

TEST_P(FastEqualsFull, OnSeveralThreads) {
  const int mode = GetParam();
  for (int axis = 0; axis <= 7; ++axis)
    for (const unsigned threads : {2u, 5u}) {
      const int vectorType = (axis * 5 + mode) % 12;
      SCOPED_TRACE("axis " + std::to_string(axis) + " threads " + std::to_string(threads) +
                   " vector type " + std::to_string(vectorType));
      runRandomStrokes({mode, vectorType, axis, axis % 2, false, threads},
                       5000u + 100u * unsigned(mode) + unsigned(axis));
      if (HasFailure()) return;
    }
}

TEST_P(FastEqualsFull, WithPointsThatAreNotCartesian) {
  runRandomStrokes({GetParam(), 5, 7, 1, true}, 7000u + unsigned(GetParam()));
}

// Range leaves out its end, so modes 0 to 9 run, including 8, which visits no vertex, and 9, which
// lies above it.
INSTANTIATE_TEST_SUITE_P(Modes, FastEqualsFull, ::testing::Range(0, 10));

}  // namespace
