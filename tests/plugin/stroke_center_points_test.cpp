// The hover preview on a grid mesh: it advances in spacing steps, mirrors the point, feeds the
// per-centre stacks and draws each vector type's hover vector.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"
#include "stroke/STCenterPoints.h"
#include "stroke/STCentres.h"

namespace {

class CenterPointsTest : public kelpra_test::KelpraFixture {
 protected:
  STPSMeshData gathered() {
    STPSMeshData r;
    r.dagPath = makeGrid(20, 20);
    EXPECT_TRUE(STPSMeshStack::gatherMeshInfo(r));
    return r;
  }
};

TEST_F(CenterPointsTest, MovesInSpacingStepsAndMirrors) {
  STPSCtxData s;
  s.spacing = 5.0;
  s.reflectAxis = kReflectX;
  s.reflectSpace.value = 1;
  STPSMeshData r = gathered();
  int updates = 0;
  for (int step = 1; step <= 15; ++step) {
    const MPoint before = r.prevHitPoint;
    getCenterPoints(s, r, MPoint(double(step), 0.0, 3.0), 0);
    if (r.prevHitPoint != before) ++updates;
  }
  // At x = 4 (5 units from the origin, where the previous point starts), then at 9 and 14.
  EXPECT_EQ(updates, 3);
  ASSERT_EQ(r.centers.length(), 2u);
  EXPECT_EQ(r.centers[1], MPoint(-r.centers[0].x, r.centers[0].y, r.centers[0].z));
  EXPECT_EQ(s.normalStacks[1].length(), 3u);
  EXPECT_EQ(s.directionStacks[0].count, 3);
  EXPECT_TRUE(s.drawFeedback && s.selectionDrawable);
}

TEST_F(CenterPointsTest, DrawsTheHoverVectorOfTheVectorType) {
  STPSMeshData r = gathered();
  struct Row {
    int type;
    MVector drawn;
  };
  // The grid's faces wind towards -Y; type 0 draws the mesh's X axis, 3 nothing.
  for (const Row& row : {Row{0, {1, 0, 0}}, Row{3, {0, 0, 0}}, Row{4, {0, -1, 0}}}) {
    STPSCtxData s;
    s.vectorType = row.type;
    s.spacing = 0.0;
    getCenterPoints(s, r, MPoint(2, 0, 2), 0);
    EXPECT_TRUE(s.brushNormals[0].isEquivalent(row.drawn, 1e-12))
        << row.type << ": " << s.brushNormals[0];
  }
  // Type 7 draws the average movement; before any movement is known it keeps its vector.
  STPSCtxData s;
  s.vectorType = 7;
  s.spacing = 0.0;
  s.brushNormals[0] = MVector(9, 9, 9);
  s.directionStacks[0].clear();
  getCenterPoints(s, r, MPoint(2, 0, 2), 0);
  EXPECT_EQ(s.directionStacks[0].count, 1);        // fed before the vector is drawn
  EXPECT_EQ(s.brushNormals[0], MVector(0, 0, 0));  // the first movement is none
}

TEST_F(CenterPointsTest, ProjectionPullsMirroredCentresOntoTheSurface) {
  STPSMeshData r;
  r.dagPath = makeGrid(20, 20, 1.0);  // the plane y = 1
  ASSERT_TRUE(STPSMeshStack::gatherMeshInfo(r));
  STPSCtxData s;
  s.reflectAxis = kReflectY;
  s.reflectSpace.value = 1;  // world space: the mirror lands at y = -1, below the plane
  s.vectorType = 1;
  for (bool project : {false, true}) {
    s.projectReflection = project;
    mirrorCentres(s, r, MPoint(3, 1, 4), MVector(0, 0.5, 0.5));
    settleCentres(s, r, STProjectedNormal::kByVectorType, false);
    ASSERT_EQ(r.centers.length(), 2u);
    // Along its normal (0, -0.5, 0.5), backwards: two units up and two back.
    EXPECT_EQ(r.centers[1], project ? MPoint(3, 1, 2) : MPoint(3, -1, 4)) << project;
    // Vector type 1 keeps the mirrored normal in a dab; the grab and the preview take the face's.
    EXPECT_EQ(r.centerNormals[1], MVector(0, -0.5, 0.5));
  }
  settleCentres(s, r, STProjectedNormal::kAlways, false);
  EXPECT_EQ(r.centerNormals[1], MVector(0, -1, 0));
}

TEST_F(CenterPointsTest, TheMirrorFlagsActInTheOrderXZY) {
  // The settings pass the flags as X, Z, Y: Z alone is code 2, which negates y; Y alone
  // negates z.
  struct Row {
    const char* flag;
    MPoint mirrored;
  };
  for (const Row& row :
       {Row{"KPOption_reflectAxisX", {-1, 2, 3}}, Row{"KPOption_reflectAxisZ", {1, -2, 3}},
        Row{"KPOption_reflectAxisY", {1, 2, -3}}}) {
    for (const char* name :
         {"KPOption_reflectAxisX", "KPOption_reflectAxisY", "KPOption_reflectAxisZ"})
      MGlobal::setOptionVarValue(name, 0);
    MGlobal::setOptionVarValue(row.flag, 1);
    MGlobal::setOptionVarValue("KPOption_reflectSpace", 1);
    STPSCtxData s;
    MString file, node;
    bool use = false;
    s.getSettings(file, node, use);
    STPSMeshData r;
    mirrorCentres(s, r, MPoint(1, 2, 3), MVector(0, 1, 0));
    ASSERT_EQ(r.centers.length(), 2u) << row.flag;
    EXPECT_EQ(r.centers[1], row.mirrored) << row.flag;
  }
}

}  // namespace
