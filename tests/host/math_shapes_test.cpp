// MPlane, MBoundingBox and MColor.
#include <maya/MBoundingBox.h>
#include <maya/MColor.h>
#include <maya/MMatrix.h>
#include <maya/MPlane.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

namespace {

TEST(MPlaneTest, DirectedDistanceIsSignedAlongTheUnitNormal) {
  MPlane plane;
  // The normal of length 3 is scaled to 1. Left as it is, it would make the distances below three
  // times too large.
  plane.setPlane(MVector(0, 3, 0), 0.0);  // normal taken as unit length
  struct Case {
    MVector point;
    double distance;
  };
  const Case cases[] = {{{5, 2, -1}, 2.0}, {{0, -4, 7}, -4.0}, {{1, 0, 1}, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point));
    EXPECT_DOUBLE_EQ(plane.directedDistance(c.point), c.distance);
  }
  EXPECT_EQ(plane.normal(), MVector(0, 1, 0));
}

TEST(MPlaneTest, CoefficientAndPointFormsAgree) {
  MPlane a, b, c;
  // All four coefficients are divided by the normal's length of 2, so (0, 0, 2, -4) is stored as
  // (0, 0, 1, -2).
  a.setPlane(0.0, 0.0, 2.0, -4.0);  // z = 2
  // The offset is minus the dot product of unit normal and point: -(0 * 7 + 0 * -3 + 1 * 2) = -2.
  b.setPlane(MPoint(7, -3, 2), MVector(0, 0, 5));
  c.setPlane(MVector(0, 0, 1), -2.0);
  for (const MPlane* p : {&a, &b, &c}) {
    EXPECT_DOUBLE_EQ(p->directedDistance(MVector(1, 1, 5)), 3.0);
    EXPECT_DOUBLE_EQ(p->directedDistance(MPoint(0, 0, 0)), -2.0);
    // distance() is the signed offset of the plane equation, equal to the directed distance of the
    // origin, and not an absolute length.
    EXPECT_DOUBLE_EQ(p->distance(), -2.0);
  }
  double ca, cb, cc, cd;
  a.getPlane(ca, cb, cc, cd);
  EXPECT_EQ(cc, 1.0);
  EXPECT_EQ(cd, -2.0);
  // The default plane is z = 0 with normal +Z.
  EXPECT_DOUBLE_EQ(MPlane().directedDistance(MVector(0, 0, -1)), -1.0);
}

TEST(MBoundingBoxTest, GrowsFromEmpty) {
  MBoundingBox box;
  EXPECT_TRUE(box.isEmpty());
  EXPECT_FALSE(box.contains(MPoint::origin));
  // An empty box reports a width of 0, the same as a box around a single point, so isEmpty() is
  // what tells them apart.
  EXPECT_EQ(box.width(), 0.0);
  box.expand(MPoint(1, 2, 3));
  EXPECT_TRUE(box.contains(MPoint(1, 2, 3)));
  EXPECT_EQ(box.width(), 0.0);
  // The point is divided by its w of 2 before it is used. Taken raw, (-2, 8, 6) would stretch the
  // box too far.
  box.expand(MPoint(-2.0, 8.0, 6.0, 2.0));  // (-1, 4, 3)
  EXPECT_EQ(box.min(), MPoint(-1, 2, 3));
  EXPECT_EQ(box.max(), MPoint(1, 4, 3));
  EXPECT_EQ(box.width(), 2.0);
  EXPECT_EQ(box.height(), 2.0);
  EXPECT_EQ(box.depth(), 0.0);
  EXPECT_EQ(box.center(), MPoint(0, 3, 3));
  // Adding an empty box must change nothing, whatever corners it holds inside.
  box.expand(MBoundingBox());
  EXPECT_EQ(box.max(), MPoint(1, 4, 3));
  box.clear();
  EXPECT_TRUE(box.isEmpty());
}

TEST(MBoundingBoxTest, ContainsAndIntersectsIncludeTheBoundary) {
  // The constructor sorts the corners per axis. Without that, min would lie above max and no point
  // would be inside.
  const MBoundingBox box(MPoint(1, 1, 1), MPoint(-1, -1, -1));  // corners in any order
  struct Case {
    MPoint point;
    bool inside;
  };
  const Case cases[] = {{{0, 0, 0}, true},
                        {{1, 1, 1}, true},
                        {{1, 0, -1}, true},
                        {{1.001, 0, 0}, false},
                        {{0, 0, -2}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(box.contains(c.point), c.inside) << testing::PrintToString(c.point);

  EXPECT_TRUE(box.intersects(MBoundingBox(MPoint(1, 1, 1), MPoint(2, 2, 2))));  // touching corner
  EXPECT_FALSE(box.intersects(MBoundingBox(MPoint(1.5, 0, 0), MPoint(2, 1, 1))));
  // The gap in x is 1.5 - 1 = 0.5, exactly the tolerance, which still counts as touching.
  EXPECT_TRUE(box.intersects(MBoundingBox(MPoint(1.5, 0, 0), MPoint(2, 1, 1)), 0.5));
  // An empty box intersects nothing, not even a box around the origin.
  EXPECT_FALSE(box.intersects(MBoundingBox()));
}

TEST(MBoundingBoxTest, TransformUsingBoundsTheMovedCorners) {
  MBoundingBox box(MPoint(0, 0, 0), MPoint(2, 1, 1));
  MMatrix m;  // quarter turn about Z, then move by (10, 0, 0)
  m[0][0] = 0;
  m[0][1] = 1;
  m[1][0] = -1;
  m[1][1] = 0;
  m[3][0] = 10;
  // A corner (x, y, z) goes to (10 - y, x, z). With x in 0..2 and y in 0..1 the new box spans
  // 9..10 in x and 0..2 in y, so min and max have to be found anew from the moved corners.
  box.transformUsing(m);
  EXPECT_TRUE(box.min().isEquivalent(MPoint(9, 0, 0)));
  EXPECT_TRUE(box.max().isEquivalent(MPoint(10, 2, 1)));
  MBoundingBox empty;
  // Moving the corners of an empty box must not turn it into a real one.
  empty.transformUsing(m);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(MColorTest, HsvRoundTrip) {
  struct Case {
    float r, g, b;
    float h, s, v;
  };
  // Hue is in degrees, saturation and value in 0..1. For (1, 0.5, 0) the hue is 60 * (0.5 - 0) /
  // (1 - 0) = 30. Grey has no hue of its own and reports 0, with no division by the zero spread of
  // its channels.
  const Case cases[] = {
      {1, 0, 0, 0, 1, 1},   {0, 1, 0, 120, 1, 1},           {0, 0, 1, 240, 1, 1},
      {1, 0, 1, 300, 1, 1}, {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {1, 0.5f, 0, 30, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    float h, s, v;
    ASSERT_TRUE(MColor(c.r, c.g, c.b).get(MColor::kHSV, h, s, v));
    EXPECT_NEAR(h, c.h, 1e-4);
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    const MColor back(MColor::kHSV, c.h, c.s, c.v, 0.25f);
    EXPECT_NEAR(back.r, c.r, 1e-6);
    EXPECT_NEAR(back.g, c.g, 1e-6);
    EXPECT_NEAR(back.b, c.b, 1e-6);
    EXPECT_EQ(back.a, 0.25f);
  }
  // Scaling applies to alpha too: the default alpha of 1 becomes 0.5.
  EXPECT_EQ(MColor(0.2f, 0.4f, 0.6f) * 0.5f, MColor(0.1f, 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(MColor().a, 1.0f);
}

}  // namespace
