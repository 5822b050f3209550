// Symmetry and the brush vector: the centre order of every mirror code, object against world
// space on a moved and rotated mesh, the vector types at the hit and per vertex.
#include <gtest/gtest.h>

#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <numbers>
#include <vector>

#include "stroke/STBrushVector.h"
#include "stroke/STSymmetry.h"

namespace {

// Object to world: rotated 90 degrees about Y, then moved by (10, 0, 0).
MMatrix turnedAndMoved() {
  MTransformationMatrix t;
  const double r[3] = {0.0, std::numbers::pi / 2, 0.0};
  t.setRotation(r, MTransformationMatrix::kXYZ);
  t.setTranslation(MVector(10.0, 0.0, 0.0), MSpace::kTransform);
  return t.asMatrix();
}

void expectNear(const MPoint& a, const MPoint& b) {
  EXPECT_TRUE(a.isEquivalent(b, 1e-9)) << a << " vs " << b;
}
void expectNear(const MVector& a, const MVector& b) {
  EXPECT_TRUE(a.isEquivalent(b, 1e-9)) << a << " vs " << b;
}

struct OrderCase {
  const char* name;
  int axis;
  std::vector<MPoint> centres;  // of the point (1, 2, 3), world space, identity matrix
};

class CentreOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CentreOrder, ListsTheMirrorsInTheirFixedOrder) {
  const OrderCase& c = GetParam();
  MPointArray points;
  MVectorArray vectors;
  ASSERT_TRUE(getReflectionPointsAndNormals(MPoint(1, 2, 3), points, MVector(1, 2, 3), vectors,
                                            MMatrix::identity, STReflectAxis(c.axis), STSpace{1}));
  ASSERT_EQ(points.length(), c.centres.size());
  ASSERT_EQ(vectors.length(), c.centres.size());
  for (unsigned i = 0; i < points.length(); ++i) {
    EXPECT_EQ(points[i], c.centres[i]) << "centre " << i;
    EXPECT_EQ(vectors[i], MVector(c.centres[i])) << "vector " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CentreOrder,
    ::testing::Values(OrderCase{"none", 0, {{1, 2, 3}}}, OrderCase{"x", 1, {{1, 2, 3}, {-1, 2, 3}}},
                      OrderCase{"y", 2, {{1, 2, 3}, {1, -2, 3}}},
                      OrderCase{"z", 3, {{1, 2, 3}, {1, 2, -3}}},
                      OrderCase{"xy", 4, {{1, 2, 3}, {-1, 2, 3}, {-1, -2, 3}, {1, -2, 3}}},
                      OrderCase{"xz", 5, {{1, 2, 3}, {-1, 2, 3}, {-1, 2, -3}, {1, 2, -3}}},
                      OrderCase{"yz", 6, {{1, 2, 3}, {1, -2, 3}, {1, -2, -3}, {1, 2, -3}}},
                      OrderCase{"all",
                                7,
                                {{1, 2, 3},
                                 {-1, 2, 3},
                                 {-1, -2, 3},
                                 {-1, -2, -3},
                                 {1, -2, 3},
                                 {1, 2, -3},
                                 {1, -2, -3},
                                 {-1, 2, -3}}},
                      OrderCase{"eightIsUnmirrored", 8, {{1, 2, 3}}},
                      OrderCase{"negativeIsUnmirrored", -1, {{1, 2, 3}}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(Symmetry, ObjectSpaceMirrorsAcrossTheMeshsOwnPlane) {
  const MMatrix m = turnedAndMoved();
  // Object (1, 0, 0) lies at world (10, 0, -1); the mesh's x = 0 plane is world z = 0.
  const MPoint hit = MPoint(1, 0, 0) * m;
  MPointArray points;
  MVectorArray vectors;
  getReflectionPointsAndNormals(hit, points, MVector(0, 0, -1), vectors, m, kReflectX, STSpace{0});
  ASSERT_EQ(points.length(), 2u);
  expectNear(points[1], MPoint(10, 0, 1));
  expectNear(vectors[1], MVector(0, 0, 1));
  // World space mirrors across world x = 0.
  getReflectionPoints(hit, points, m, kReflectX, STSpace{3});
  expectNear(points[1], MPoint(-10, 0, -1));
}

TEST(Symmetry, MirroredPointsAreCartesianAndThePlaneIsAFixedPoint) {
  MPointArray points;
  getReflectionPoints(MPoint(0, 4, 5, 2), points, MMatrix::identity, kReflectX, STSpace{1});
  EXPECT_EQ(points[0], MPoint(0, 4, 5, 2));  // the unmirrored point keeps its w
  EXPECT_EQ(points[1], MPoint(-0.0, 4, 5, 1));
  getReflectionPoints(MPoint(0, 4, 5), points, MMatrix::identity, kReflectX, STSpace{1});
  EXPECT_EQ(points[0].distanceTo(points[1]), 0.0);
}

TEST(BrushVector, AxisTypesFollowTheMeshAndTypeThreeFacesTheViewer) {
  STHitVectors hit;
  hit.inclusiveMatrix = turnedAndMoved();
  hit.faceNormal = MVector(0.25, 0.5, 0.0);
  hit.strokeNormal = MVector(0, 0, 7);
  // The ray as cast in object space, looking down the world -x axis: object +z.
  hit.rayDirectionObject = MVector(-1, 0, 0) * hit.inclusiveMatrix.inverse();
  expectNear(toolVectorAtHit(0, hit), MVector(0, 0, -1));  // the mesh's x axis in world space
  expectNear(toolVectorAtHit(1, hit), MVector(0, 1, 0));
  expectNear(toolVectorAtHit(2, hit), MVector(1, 0, 0));
  expectNear(toolVectorAtHit(3, hit), MVector(1, 0, 0));  // back along the world ray
  EXPECT_EQ(toolVectorAtHit(4, hit), hit.faceNormal);
  EXPECT_EQ(toolVectorAtHit(6, hit), hit.strokeNormal);
  EXPECT_EQ(toolVectorAtHit(7, hit), MVector(0, 0, 0));
  EXPECT_EQ(toolVectorAtHit(11, hit), hit.faceNormal);
}

TEST(BrushVector, PerVertexVectorsOfEachType) {
  STCentreVectors c{MVector(0, 2, 0), MVector(0, 0, 0.5), MVector(1, 0, 0)};
  const MVector n(2, 0, 0);
  struct Row {
    int type;
    MVector u, drawn;
  };
  for (const Row& r : {Row{1, {0, 2, 0}, {0, 2, 0}}, Row{5, {2, 0, 0}, {0, 2, 0}},
                       Row{7, {0, 2, 0}, {1, 0, 0}}, Row{8, {1, 1, 0}, {1, 1, 0}}, Row{9, {}, {}},
                       Row{10, {0, 0, 0.5}, {0, 0, 0.5}}, Row{42, {0, 2, 0}, {0, 2, 0}}}) {
    SCOPED_TRACE(r.type);
    const float f = r.type == 9 ? 0.8f : 0.5f;
    STVertexVector v = vertexVector(r.type, c, n, f);
    if (r.type == 9) {
      // centre × f + vertex × (1 − f) = (0.4, 1.6, 0), normalised.
      const MVector expect = MVector(2 * (1 - double(f)), 2 * double(f), 0).normal();
      expectNear(v.u, expect);
      expectNear(v.drawn, expect);
      continue;
    }
    EXPECT_EQ(v.u, r.u);
    EXPECT_EQ(v.drawn, r.drawn);
  }
  // A short vector is left as it is.
  EXPECT_EQ(normalisedIfLong(MVector(1e-11, 0, 0)), MVector(1e-11, 0, 0));
}

}  // namespace
