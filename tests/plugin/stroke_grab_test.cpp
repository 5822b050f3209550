// The grab brush on small records: the area selection's slots (and the indexed selection
// against the full scan), carrying with and without symmetry, rotating with and without the
// flipped mirror rotation, scaling, and the mask's hold.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <random>

#include "stroke/STAreaSelection.h"
#include "stroke/STGrabStep.h"
#include "stroke_fixture.h"

namespace {

using stroke_test::fallingRamp;
using stroke_test::flatRamp;
using stroke_test::recordOf;

// Vertices on the x axis at the given coordinates.
STPSMeshData rowAt(std::initializer_list<double> xs) {
  std::vector<MPoint> pts;
  for (double x : xs) pts.emplace_back(x, 0.0, 0.0);
  // With no neighbour lists given, recordOf pads them with one empty list per vertex, so these
  // records have positions but no edges.
  return recordOf(pts, {});
}

// Replaces the record's centres, so one record can be selected again. The order of `centres`
// matters: a vertex stores positions in this list as its centre indices. The falloff is the ramp
// read at distance / radius.
void selectAround(STPSMeshData& r, std::vector<MPoint> centres, double radius,
                  const STRampCurve& ramp) {
  r.centers.clear();
  r.centerNormals.clear();
  for (const MPoint& c : centres) {
    r.centers.append(c);
    r.centerNormals.append(MVector(0, 1, 0));
  }
  fillSelectionFullScan(r, radius, ramp);
}

// Checks the world position and also the object position carried through the matrix. A move that
// updated just one of the two would leave the record out of step with itself and fail here.
void expectAt(const STPSMeshData& r, unsigned v, const MPoint& p) {
  EXPECT_TRUE(r.worldPoints[v].isEquivalent(p, 1e-12))
      << "vertex " << v << " at " << r.worldPoints[v];
  EXPECT_TRUE((r.points[v] * r.inclusiveMatrix).isEquivalent(p, 1e-12));
}

TEST(AreaSelection, OneSlotPerCentreInCentreOrder) {
  STPSMeshData r = rowAt({0.0, 2.0, 4.0, 5.0});
  selectAround(r, {{0, 0, 0}, {4, 0, 0}}, 4.0, fallingRamp());
  const STPSVertex& middle = r.vertices[1];
  ASSERT_TRUE(middle.selected);
  ASSERT_EQ(middle.numCenters, 2);
  EXPECT_EQ(middle.centerIndices[0], 0);
  EXPECT_EQ(middle.centerIndices[1], 1);
  // The vertex at x = 2 lies 2 / 4 = 0.5 of the radius from centre 0, and the falling ramp gives 1
  // − 0.5 there.
  EXPECT_EQ(middle.falloffs[0], 0.5f);
  EXPECT_EQ(middle.centerPoints[1], MPoint(4, 0, 0));
  // At exactly the radius the vertex is inside, with the ramp's value at 1.
  EXPECT_EQ(r.vertices[2].numCenters, 2);
  EXPECT_EQ(r.vertices[2].falloffs[0], 0.0f);
  // x = 5 is 5 from centre 0, beyond the radius of 4, and 1 from centre 1. Its single slot
  // therefore holds centre index 1: slots are packed, so a slot number is not a centre number.
  EXPECT_EQ(r.vertices[3].numCenters, 1);
  EXPECT_EQ(r.vertices[3].centerIndices[0], 1);
}

TEST(AreaSelection, IndexedEqualsTheFullScan) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-4.0, 4.0);
  std::vector<MPoint> pts;
  for (int i = 0; i < 2000; ++i) pts.emplace_back(u(rng), u(rng), u(rng));
  for (int round = 0; round < 10; ++round) {
    STPSMeshData a = recordOf(pts, {}), b = recordOf(pts, {});
    std::vector<MPoint> centres;
    // Rounds 0 to 7 use 1 to 8 centres, and rounds 8 and 9 start again with 1 and 2, while the
    // radius grows from 0.5 to 3.2.
    for (int j = 0; j < 1 + round % 8; ++j) centres.emplace_back(u(rng), u(rng), u(rng));
    const double radius = 0.5 + 0.3 * round;
    selectAround(a, centres, radius, fallingRamp());
    // Copies the centres instead of drawing new ones, since a further draw from the generator
    // would give the second record a different selection.
    b.centers = a.centers;
    b.centerNormals = a.centerNormals;
    STDabRunner runner;
    // The runner is given the record before the indexed fill uses it. Both selections then see the
    // same untouched points, because neither fill moves a vertex.
    runner.beginStroke(b, 1.0);
    fillSelectionIndexed(b, radius, fallingRamp(), runner);
    // The bytes of the whole vertex entry are compared, so slots past numCenters must match as
    // well as the used ones, and the slots must come in the same order.
    for (unsigned v = 0; v < pts.size(); ++v)
      ASSERT_EQ(std::memcmp(&a.vertices[v], &b.vertices[v], sizeof(STPSVertex)), 0)
          << "round " << round << " vertex " << v;
  }
}

// One row of the motion table. `centres` is where the selection was made, `mirrored` where the
// grab points are now. Only the rotate rows give a non-zero angle, in radians, and only the scale
// row gives factors.
struct GrabCase {
  const char* name;
  STGrabMotion::Kind kind;
  bool flip;
  double radius;
  std::vector<MPoint> centres;  // of the selection
  std::vector<MPoint> mirrored;
  double angle;
  MVector factors;
  std::vector<MPoint> expected;  // of the vertices at x = -1, 1, 2
};

class GrabMotion : public ::testing::TestWithParam<GrabCase> {};

TEST_P(GrabMotion, MovesTheSelectionFromItsStart) {
  const GrabCase& c = GetParam();
  STPSCtxData s;
  s.flipReflectedGrabRotation = c.flip;
  STPSMeshData r = rowAt({-1.0, 1.0, 2.0});
  // The flat ramp gives each selected vertex a falloff of 1, so the expected positions show the
  // full motion without any weighting.
  selectAround(r, c.centres, c.radius, flatRamp());
  STGrabMotion m;
  m.kind = c.kind;
  for (const MPoint& p : c.mirrored) m.mirrored.append(p);
  // Pivots and current grab points coincide here. Turning and scaling therefore happen about
  // `mirrored`, not about the selection centres: in the mirrored rotate rows x = 1 turns about 0.5
  // and x = 2 lands at (0.5, 0, −1.5).
  m.pivots = m.mirrored;
  m.viewDirection = MVector(0, 1, 0);
  // A positive quarter turn about +Y sends +x to −z. Flipping reverses the angle for the mirrored
  // centre: x = −1 is 0.5 to the left of its pivot at −0.5, so it goes to z = −0.5 when flipped
  // and to z = 0.5 when not.
  m.angle = c.angle;
  m.factors = c.factors;
  applyGrabMotion(s, r, m, s.brushNormals);
  for (unsigned v = 0; v < 3; ++v) expectAt(r, v, c.expected[v]);
  // A second event starts again from the positions before the first.
  applyGrabMotion(s, r, m, s.brushNormals);
  for (unsigned v = 0; v < 3; ++v) expectAt(r, v, c.expected[v]);
}

// A quarter turn swaps the x and z offsets, so the expected positions can be written by hand; the
// tolerance in expectAt absorbs the rounding of the cosine.
const double kQuarter = std::numbers::pi / 2;

// Mirrored cases use a radius that gives each vertex one slot: -1 is reached by centre 1 only,
// 1 and 2 by centre 0 only.
INSTANTIATE_TEST_SUITE_P(
    Table, GrabMotion,
    ::testing::Values(GrabCase{"carry",
                               STGrabMotion::kCarry,
                               true,
                               2.5,
                               {{1, 0, 0}},
                               {{1, 0, 3}},
                               0,
                               {},
                               {{-1, 0, 3}, {1, 0, 3}, {2, 0, 3}}},
                      GrabCase{"carryMirroredInX",
                               STGrabMotion::kCarry,
                               true,
                               1.5,
                               {{1, 0, 0}, {-1, 0, 0}},
                               {{1.5, 0, 0}, {-1.5, 0, 0}},
                               0,
                               {},
                               {{-1.5, 0, 0}, {1.5, 0, 0}, {2.5, 0, 0}}},
                      GrabCase{"rotateAboutTheView",
                               STGrabMotion::kRotate,
                               true,
                               2.5,
                               {{0, 0, 0}},
                               {{0, 0, 0}},
                               kQuarter,
                               {},
                               {{0, 0, 1}, {0, 0, -1}, {0, 0, -2}}},
                      GrabCase{"rotateMirroredFlipped",
                               STGrabMotion::kRotate,
                               true,
                               1.5,
                               {{1, 0, 0}, {-1, 0, 0}},
                               {{0.5, 0, 0}, {-0.5, 0, 0}},
                               kQuarter,
                               {},
                               {{-0.5, 0, -0.5}, {0.5, 0, -0.5}, {0.5, 0, -1.5}}},
                      GrabCase{"rotateMirroredUnflipped",
                               STGrabMotion::kRotate,
                               false,
                               1.5,
                               {{1, 0, 0}, {-1, 0, 0}},
                               {{0.5, 0, 0}, {-0.5, 0, 0}},
                               kQuarter,
                               {},
                               {{-0.5, 0, 0.5}, {0.5, 0, -0.5}, {0.5, 0, -1.5}}},
                      GrabCase{"scaleAboutTheGrabPoint",
                               STGrabMotion::kScale,
                               true,
                               2.5,
                               {{0, 0, 0}},
                               {{0, 0, 0}},
                               0,
                               {2, 2, 2},
                               {{-2, 0, 0}, {2, 0, 0}, {4, 0, 0}}}),
    [](const ::testing::TestParamInfo<GrabCase>& info) { return info.param.name; });

TEST(GrabMotion, FalloffAndMaskScaleTheCarry) {
  STPSCtxData s;
  s.useMask = true;
  STPSMeshData r = rowAt({0.0, 2.0, 1.0});
  // Only vertex 2 is masked. The other two keep the weight of 1.0 that recordOf sets, so they
  // follow the falloff alone.
  r.maskWeights[2] = 0.5, r.maskBits[2] = true;
  selectAround(r, {{0, 0, 0}}, 4.0, fallingRamp());
  // The kind is left at its default, and the positions below are those of a carry.
  STGrabMotion m;
  // The centre was selected at the origin, so the full carry is (0, 0, 4), and each vertex takes
  // its falloff times its mask weight of that.
  m.mirrored.append(MPoint(0, 0, 4));
  applyGrabMotion(s, r, m, s.brushNormals);
  expectAt(r, 0, {0, 0, 4});
  expectAt(r, 1, {2, 0, 2});    // falloff 0.5
  // Distance 1 of 4 gives 1 − 0.25 = 0.75, and 4 × 0.75 × 0.5 = 1.5.
  expectAt(r, 2, {1, 0, 1.5});  // falloff 0.75, mask 0.5
  EXPECT_TRUE(r.touched[1]);
  // The brush normal reported for the centre is the carry direction at unit length: (0, 0, 4)
  // becomes (0, 0, 1).
  EXPECT_EQ(s.brushNormals[0], MVector(0, 0, 1));
}

}  // namespace
