// Dabs on small meshes against hand-worked results: the push profile along a linear ramp and
// control inverting it, each mode on one vertex, the accumulation cap, smooth and flatten on a
// grid, mask painting and the mask's hold, mode 8, and the overlap factor.
#include <gtest/gtest.h>

#include <maya/MTransformationMatrix.h>

#include <numbers>

#include "stroke/STAccumulationCap.h"
#include "stroke/STDabRunner.h"
#include "stroke_fixture.h"

namespace {

using stroke_test::dabAt;
using stroke_test::flatRamp;
using stroke_test::gridRecord;
using stroke_test::recordOf;

const MVector kUp(0, 1, 0);

// A row of vertices at x = 0 … 4 on the x axis.
STPSMeshData rowRecord() {
  // Each vertex's index is also its distance from the origin, so under a centre there with radius
  // 4, vertex v has t = v / 4.
  return recordOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {});
}

struct ProfileCase {
  const char* name;
  bool control;
  double sign;
};

class PushProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(PushProfile, FollowsTheRampFromCentreToRim) {
  STPSCtxData s;
  s.radius = 4.0;
  s.controlHeld = GetParam().control;
  STPSMeshData r = rowRecord();
  runDabFullScan(dabAt(s, {{0, 0, 0}}, kUp), r);
  // The linear ramp gives 1 - t: vertex 1 has t = 0.25 and moves 0.75. Control changes only the
  // sign.
  const double expected[] = {1.0, 0.75, 0.5, 0.25, 0.0};
  for (unsigned v = 0; v < 5; ++v) {
    EXPECT_DOUBLE_EQ(r.worldPoints[v].y, GetParam().sign * expected[v]) << "vertex " << v;
    // The record has no transform of its own, so object and world positions must agree, which
    // shows that a move writes both.
    EXPECT_EQ(r.points[v], r.worldPoints[v]);
  }
  // The rim vertex is reached (t = 1) and so marked, though it does not move.
  EXPECT_TRUE(r.touched[4]);
  EXPECT_TRUE(r.vertices[4].selected);
}

INSTANTIATE_TEST_SUITE_P(Table, PushProfile,
                         ::testing::Values(ProfileCase{"push", false, 1.0},
                                           ProfileCase{"controlPulls", true, -1.0}),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) {
                           return info.param.name;
                         });

struct ModeCase {
  const char* name;
  int mode;
  MPoint moved;  // where the vertex at (1, 0, 0) goes under a centre at the origin
};

class ModeOnOneVertex : public ::testing::TestWithParam<ModeCase> {};

// The flat ramp takes distance out of the result, leaving the mode's own scale and vector. Bulge
// goes 0.5 along the vertex normal, pinch goes 0.25 of the way to the centre, and smear goes 2
// times the movement.
TEST_P(ModeOnOneVertex, MovesByTheModesFormula) {
  STPSCtxData s;
  s.mode = GetParam().mode;
  s.radius = 2.0;
  s.bulgeScale = 0.5, s.pinchScale = 0.25, s.smearScale = 2.0;
  STPSMeshData r = recordOf({{1, 0, 0}, {-1, 0, 0}}, {{1}, {0}});
  STDab dab = dabAt(s, {{0, 0, 0}}, kUp);
  dab.falloff = flatRamp();
  dab.centres[0].vectors.movement = MVector(0, 0, 1);
  // Differs from the centre's normal, so a bulge along the wrong one would show up in y instead of
  // z.
  dab.vertexNormal = [](int) { return MVector(0, 0, 1); };
  runDabFullScan(dab, r);
  EXPECT_TRUE(r.worldPoints[0].isEquivalent(GetParam().moved, 1e-12)) << r.worldPoints[0];
  // Holds for the modes that move nothing as well: being reached is what marks a vertex.
  EXPECT_TRUE(r.touched[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeOnOneVertex,
    ::testing::Values(ModeCase{"push", kModePush, {1, 1, 0}},
                      // The mean of itself and (-1, 0, 0) is the origin: 0.4 of the way there.
                      ModeCase{"smooth", kModeSmooth, {1.0 - double(0.4f), 0, 0}},
                      ModeCase{"bulge", kModeBulge, {1, 0, 0.5}},
                      ModeCase{"flattenOnThePlane", kModeFlatten, {1, 0, 0}},
                      ModeCase{"pinch", kModePinch, {0.75, 0, 0}},
                      ModeCase{"grabOnlyMarks", kModeGrab, {1, 0, 0}},
                      ModeCase{"maskPaintDoesNotMove", kModeMaskPaint, {1, 0, 0}},
                      ModeCase{"smear", kModeSmear, {1, 0, 2}},
                      ModeCase{"aboveEightActsAsGrab", 12, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(Dab, ModeEightVisitsNoVertex) {
  STPSCtxData s;
  s.mode = kModeNone;
  s.radius = 4.0;
  STPSMeshData r = rowRecord();
  const MPointArray before = r.worldPoints;
  runDabFullScan(dabAt(s, {{0, 0, 0}}, kUp), r);
  EXPECT_EQ(r.worldPoints, before);
  // An empty list of written marks says more than marks that read false: nothing was written at
  // all.
  EXPECT_TRUE(r.touched.written().empty());
}

TEST(AccumulationCap, LimitsAndPullsBack) {
  STPSMeshData r = rowRecord();
  // Each call adds to the vertex's running sum, limits the sum to the cap and returns the part
  // that fits. The sum goes 0.4, 0.8, then 1.2 cut to 1.0, which leaves 0.2 for the third call.
  // Every later line depends on this order.
  EXPECT_DOUBLE_EQ(clampVertexAtAccumCap(r, 1, 0.4, 1.0), 0.4);
  EXPECT_DOUBLE_EQ(clampVertexAtAccumCap(r, 1, 0.4, 1.0), 0.4);
  EXPECT_NEAR(clampVertexAtAccumCap(r, 1, 0.4, 1.0), 0.2, 1e-15);
  EXPECT_NEAR(r.accumulation[1], 1.0, 1e-15);
  // A negative amount leads away from the cap and passes whole, making room again: 1.0 - 0.3 =
  // 0.7.
  EXPECT_NEAR(clampVertexAtAccumCap(r, 1, -0.3, 1.0), -0.3, 1e-15);
  EXPECT_NEAR(r.accumulation[1], 0.7, 1e-15);
  // A cap that shrank below the sum gives an amount of the other sign.
  EXPECT_NEAR(clampVertexAtAccumCap(r, 1, 0.1, 0.5), -0.2, 1e-15);
  EXPECT_NEAR(r.accumulation[1], 0.5, 1e-15);
  EXPECT_EQ(r.accumulation[0], 0.0);
}

TEST(Dab, WithoutAccumulationManyPassesMoveNoFartherThanOneDab) {
  STPSCtxData s;
  s.radius = 4.0, s.value = 0.5, s.useAccumulation = false;
  STPSMeshData r = rowRecord();
  // The first pass is centred on vertex 0 and moves it by the full value, 0.5, which already fills
  // the cap. The eleven later passes, centred farther along the row, neither add to that nor pull
  // it back.
  for (int pass = 0; pass < 12; ++pass) runDabFullScan(dabAt(s, {{0.1 * pass, 0, 0}}, kUp), r);
  EXPECT_DOUBLE_EQ(r.worldPoints[0].y, 0.5);
  EXPECT_DOUBLE_EQ(r.accumulation[0], 0.5);
  // With accumulation the same passes add up.
  s.useAccumulation = true;
  STPSMeshData free = rowRecord();
  for (int pass = 0; pass < 12; ++pass) runDabFullScan(dabAt(s, {{0.1 * pass, 0, 0}}, kUp), free);
  EXPECT_GT(free.worldPoints[0].y, 2.0);
}

TEST(Dab, SmoothReadsTheSnapshotAndLeavesAFlatGrid) {
  STPSCtxData s;
  s.mode = kModeSmooth, s.radius = 1.5;
  STPSMeshData flat = gridRecord(4, 4);
  const MPointArray before = flat.worldPoints;
  STDab dab = dabAt(s, {{2, 0, 2}}, kUp);
  dab.falloff = flatRamp();
  runDabFullScan(dab, flat);
  // These are the middle vertex and its eight surroundings in rows of five. The diagonal ones lie
  // about 1.41 away, just inside the radius of 1.5.
  for (int v : {6, 7, 8, 11, 12, 13, 16, 17, 18}) EXPECT_EQ(flat.worldPoints[v], before[v]);

  STPSMeshData bump = gridRecord(4, 4);
  bump.moveVertex(12, MPoint(2.0, 1.0, 2.0));  // the middle vertex raised
  // Smooth averages snapshot positions, so the snapshot must be retaken after the vertex is
  // raised.
  bump.snapshotPrevWorldPoints();
  runDabFullScan(dab, bump);
  // The factor is a float: widened, it differs from the double 0.4 by about 6e-9, far more than
  // these comparisons allow.
  const double k = double(0.4f);
  // The mean takes in the vertex itself and its four neighbours, (1 + 0 + 0 + 0 + 0) / 5 = 0.2, so
  // it sinks by k times 0.8.
  EXPECT_DOUBLE_EQ(bump.worldPoints[12].y, 1.0 - 0.8 * k);
  // Its neighbour averages with the raised vertex as it was before the dab.
  EXPECT_DOUBLE_EQ(bump.worldPoints[11].y, 0.2 * k);
}

TEST(Dab, FlattenPullsTowardsThePlaneAcrossTheWorldNormalOfARotatedMesh) {
  STPSCtxData s;
  s.mode = kModeFlatten, s.radius = 1.5;
  MTransformationMatrix t;
  // Turning about two axes keeps the mesh's own up direction apart from the world's, so a plane
  // taken in object space would pull the vertex sideways.
  const double rot[3] = {std::numbers::pi / 4, 0.0, std::numbers::pi / 3};
  t.setRotation(rot, MTransformationMatrix::kXYZ);
  const MMatrix m = t.asMatrix();
  // The vertices are carried back through the inverse, so their world positions come out at (0, 1,
  // 0) and (1, 0, 0) despite the rotation.
  STPSMeshData r = recordOf({MPoint(0, 1, 0) * m.inverse(), MPoint(1, 0, 0) * m.inverse()}, {}, m);
  STDab dab = dabAt(s, {{0, 0, 0}}, kUp, r.inclusiveMatrixInverse);
  dab.falloff = flatRamp();
  runDabFullScan(dab, r);
  // g = 1 · 1 · 1 · (1 − 0) · 0.1 straight down in world space; the vertex on the plane stays.
  EXPECT_TRUE(r.worldPoints[0].isEquivalent(MPoint(0, 0.9, 0), 1e-12)) << r.worldPoints[0];
  EXPECT_TRUE(r.worldPoints[1].isEquivalent(MPoint(1, 0, 0), 1e-12)) << r.worldPoints[1];
  EXPECT_TRUE((r.points[0] * m).isEquivalent(r.worldPoints[0], 1e-12));
}

TEST(Dab, MaskPaintFreezesAndControlFrees) {
  STPSCtxData s;
  s.mode = kModeMaskPaint, s.radius = 1.0, s.useMask = true;
  STPSMeshData r = rowRecord();
  STDab dab = dabAt(s, {{0, 0, 0}}, kUp);
  dab.falloff = flatRamp();
  runDabFullScan(dab, r);
  EXPECT_EQ(r.maskWeights[0], 0.0);
  EXPECT_TRUE(r.maskBits[0]);
  EXPECT_EQ(r.maskWeights[2], 1.0);  // out of reach
  EXPECT_FALSE(r.maskBits[2]);

  // A frozen vertex is neither moved nor marked by the other modes.
  s.mode = kModePush;
  // Works on a copy, so r keeps its painted mask for the freeing dab at the end.
  STPSMeshData pushed = r;
  // Painting marked the vertices it reached, so the marks are cleared for the check below to see
  // only those of the push.
  pushed.touched.reset();
  // Vertex 1 lies exactly on the rim, which counts as reached, so its weight is set by hand. A
  // weight of 0.5 halves the push of 1.
  pushed.maskWeights[1] = 0.5, pushed.maskBits[1] = true;
  STDab push = dabAt(s, {{0, 0, 0}}, kUp);
  push.falloff = flatRamp();
  runDabFullScan(push, pushed);
  EXPECT_EQ(pushed.worldPoints[0].y, 0.0);
  EXPECT_FALSE(pushed.touched[0]);
  EXPECT_EQ(pushed.worldPoints[1].y, 0.5);

  s.mode = kModeMaskPaint, s.controlHeld = true;
  STDab unmask = dabAt(s, {{0, 0, 0}}, kUp);
  unmask.falloff = flatRamp();
  runDabFullScan(unmask, r);
  // Weight 0 is frozen and 1 is free. Control adds where painting takes away, and the bit clears
  // once the weight is full again.
  EXPECT_EQ(r.maskWeights[0], 1.0);
  EXPECT_FALSE(r.maskBits[0]);
}

struct OverlapCase {
  const char* name;
  std::vector<MPoint> centres;
  double radius, factor;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

// A coinciding pair gives one over the number of centres, 1/2 for two and 1/4 for four, even when
// the others are far off. The factor is back at 1 when the pair is two radii apart; at one radius
// it is halfway, 0.75. A zero radius gives 1.
TEST_P(Overlap, ScalesByHowCloseThePairsAre) {
  std::vector<STDabCentre> centres;
  for (const MPoint& p : GetParam().centres) centres.push_back({p, {}});
  EXPECT_DOUBLE_EQ(overlapFactor(centres, GetParam().radius), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Overlap,
    ::testing::Values(OverlapCase{"single", {{0, 0, 0}}, 1.0, 1.0},
                      OverlapCase{"onTheMirrorPlane", {{0, 1, 0}, {0, 1, 0}}, 1.0, 0.5},
                      OverlapCase{"oneRadiusApart", {{0.5, 0, 0}, {-0.5, 0, 0}}, 1.0, 0.75},
                      OverlapCase{"twoRadiiApart", {{1, 0, 0}, {-1, 0, 0}}, 1.0, 1.0},
                      OverlapCase{"zeroRadius", {{0, 0, 0}, {0, 0, 0}}, 0.0, 1.0},
                      OverlapCase{"closestPairDecides",
                                  {{5, 0, 0}, {-5, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                  1.0,
                                  0.25}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

TEST(Dab, TwoCoincidingCentresPushAsOne) {
  STPSCtxData s;
  s.radius = 4.0;
  STPSMeshData r = rowRecord();
  runDabFullScan(dabAt(s, {{0, 0, 0}, {0, 0, 0}}, kUp), r);
  // The overlap factor of 0.5 halves both pushes, so vertex 0 gets 0.5 + 0.5. Vertex 2, at t =
  // 0.5, gets 0.25 twice.
  EXPECT_DOUBLE_EQ(r.worldPoints[0].y, 1.0);
  EXPECT_DOUBLE_EQ(r.worldPoints[2].y, 0.5);
}

}  // namespace
