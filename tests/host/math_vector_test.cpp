// Points, vectors, quaternions and Euler rotations: homogeneous forms, products, rotations in
// row-vector order.
#include <maya/MEulerRotation.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MQuaternion.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MPointTest, HomogeneousForms) {
  // The four stored numbers stand for the Cartesian point (1, 2, 3). rationalize() divides x, y
  // and z by w but leaves w at 2, homogenize() multiplies them back, and cartesianize() divides
  // and also sets w to 1.
  MPoint p(2.0, 4.0, 6.0, 2.0);
  MPoint r = p;
  r.rationalize();
  EXPECT_EQ(r, MPoint(1, 2, 3, 2));
  r.homogenize();
  EXPECT_EQ(r, p);
  p.cartesianize();
  EXPECT_EQ(p, MPoint(1, 2, 3, 1));
  MPoint atInfinity(1, 2, 3, 0);
  atInfinity.cartesianize();
  EXPECT_EQ(atInfinity, MPoint(1, 2, 3, 0));  // left alone rather than divided by zero
  EXPECT_EQ(MPoint::origin, MPoint(0, 0, 0, 1));
}

TEST(MPointTest, DifferencesAndDistancesUseCartesianPositions) {
  const MPoint a(2.0, 2.0, 2.0, 2.0);  // (1, 1, 1)
  const MPoint b(4.0, 1.0, 1.0);
  EXPECT_TRUE((b - a).isEquivalent(MVector(3, 0, 0)));
  // Taken from the divided positions (1, 1, 1) and (4, 1, 1). The stored numbers would give sqrt(4
  // + 1 + 1), about 2.45, so this fails if w is ignored.
  EXPECT_DOUBLE_EQ(a.distanceTo(b), 3.0);
  EXPECT_DOUBLE_EQ(b.distanceTo(a), 3.0);
  // The vector is added to (1, 1, 1). Adding it straight to the stored numbers would give (3, 2,
  // 2, 2), which is the point (1.5, 1, 1).
  EXPECT_TRUE((a + MVector(1, 0, 0)).isEquivalent(MPoint(2, 1, 1, 1)));
  EXPECT_TRUE((b - MVector(4, 1, 1)).isEquivalent(MPoint::origin));
  MPoint c = b;
  c += MVector(0, 0, 1);
  c -= MVector(1, 0, 0);
  EXPECT_EQ(c, MPoint(3, 1, 2));
  EXPECT_EQ(MVector(a), MVector(1, 1, 1));
  // Scaling keeps w.
  EXPECT_EQ(MPoint(1, 2, 3, 2) * 2.0, MPoint(2, 4, 6, 2));
}

TEST(MPointTest, FloatAndDoubleForms) {
  const MPoint p(0.1, 0.2, 0.3);
  const MFloatPoint f(p);
  EXPECT_FLOAT_EQ(f.x, 0.1f);
  // Rounding 0.3 to float moves it by about 1.2e-8, so the round trip needs a tolerance wider than
  // double rounding alone would.
  EXPECT_TRUE(MPoint(f).isEquivalent(p, 1e-7));
  MFloatPoint g;
  g.setCast(p);
  EXPECT_EQ(f, g);
  EXPECT_FLOAT_EQ(MFloatPoint(0, 0, 0).distanceTo(MFloatPoint(3, 4, 0)), 5.0f);
  EXPECT_TRUE((MFloatPoint(1, 1, 1) - MFloatPoint(0, 1, 0)).isEquivalent(MFloatVector(1, 0, 1)));
  const MFloatVector fv(MVector(1.0, 2.0, 3.0));
  EXPECT_EQ(MVector(fv), MVector(1, 2, 3));
}

TEST(MVectorTest, ProductsLengthsAndAngles) {
  const MVector x = MVector::xAxis, y = MVector::yAxis;
  // Between vectors, ^ is the cross product and * the dot product. Swapping the operands of ^
  // flips the sign, as the next line shows.
  EXPECT_EQ(x ^ y, MVector::zAxis);
  EXPECT_EQ(y ^ x, MVector::zNegAxis);
  // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
  EXPECT_DOUBLE_EQ(MVector(1, 2, 3) * MVector(4, -5, 6), 12.0);
  EXPECT_DOUBLE_EQ(MVector(3, 4, 0).length(), 5.0);
  EXPECT_TRUE(MVector(3, 4, 0).normal().isEquivalent(MVector(0.6, 0.8, 0)));
  EXPECT_DOUBLE_EQ(x.angle(y), kPi / 2);
  EXPECT_DOUBLE_EQ(x.angle(-x), kPi);
  // The cosine of 1e-9 rounds to exactly 1 in double, so an angle taken as acos of the dot product
  // would come out as 0 here.
  EXPECT_NEAR(x.angle(MVector(1, 1e-9, 0)), 1e-9, 1e-18);  // small angles stay accurate
  EXPECT_EQ(x.angle(MVector::zero), 0.0);
  EXPECT_EQ(2.0 * MVector(1, 2, 3), MVector(2, 4, 6));
  EXPECT_EQ(MVector(2, 4, 6) / 2.0, MVector(1, 2, 3));
}

TEST(MVectorTest, ZeroVectorNormalisesToItself) {
  MVector z = MVector::zero;
  // Dividing by the zero length would give NaN, and NaN compares unequal even to itself, so the
  // equality checks would catch it.
  EXPECT_TRUE(z.normalize());
  EXPECT_EQ(z, MVector::zero);
  EXPECT_EQ(MVector::zero.normal(), MVector::zero);
  MFloatVector fz;
  fz.normalize();
  EXPECT_EQ(fz, MFloatVector::zero);
}

TEST(MVectorTest, ParallelMeansSameOrOppositeDirection) {
  struct Case {
    MVector a, b;
    bool parallel;
  };
  // The rows cover scaling by 2, scaling by -1, a tilt of about 0.001 radians, a right angle, and
  // the zero vector, which has no direction and so counts as parallel to nothing here.
  const Case cases[] = {
      {{1, 2, 3}, {2, 4, 6}, true},     {{1, 2, 3}, {-1, -2, -3}, true},
      {{1, 0, 0}, {1, 1e-3, 0}, false}, {{1, 0, 0}, {0, 1, 0}, false},
      {{0, 0, 0}, {1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
    EXPECT_EQ(c.a.isParallel(c.b), c.parallel);
  }
  // The same tilt that the default tolerance rejects in the table is accepted once the tolerance
  // is wider than the tilt.
  EXPECT_TRUE(MVector(1, 0, 0).isParallel(MVector(1, 1e-3, 0), 1e-2));
}

TEST(MVectorTest, NormalsTransformByTheInverseTranspose) {
  // Squash Y by 1/2: the 45° surface normal (1, 1, 0) tilts towards Y.
  MMatrix squash;
  squash[1][1] = 0.5;
  squash[3][0] = 100.0;  // translation has no effect on normals
  // The inverse transpose of this scale multiplies y by 2, taking (1, 1, 0) to (1, 2, 0) before
  // normalising. Multiplying by the matrix itself would give (1, 0.5, 0), which is not
  // perpendicular to the squashed tangent (1, -0.5, 0).
  const MVector n = MVector(1, 1, 0).transformAsNormal(squash);
  EXPECT_TRUE(n.isEquivalent(MVector(1, 2, 0).normal(), 1e-12));
  // The transformed normal stays perpendicular to a transformed tangent.
  const MVector tangent = MVector(1, -1, 0) * squash;
  EXPECT_NEAR(n * tangent, 0.0, 1e-12);
}

TEST(MQuaternionTest, MatrixAndVectorRotationAgree) {
  // A quarter turn about Z must send X to Y by either route. A mismatch between the quaternion and
  // matrix conventions would show as -Y in one of them.
  const MQuaternion q(kPi / 2, MVector::zAxis);
  EXPECT_TRUE(MVector::xAxis.rotateBy(q).isEquivalent(MVector::yAxis, 1e-15));
  EXPECT_TRUE((MVector::xAxis * q.asMatrix()).isEquivalent(MVector::yAxis, 1e-15));
  const MQuaternion qx(kPi / 2, MVector(2, 0, 0));  // axis length does not matter
  EXPECT_TRUE(MVector::yAxis.rotateBy(qx).isEquivalent(MVector::zAxis, 1e-15));
  MVector axis;
  double angle = 0;
  EXPECT_TRUE(q.getAxisAngle(axis, angle));
  EXPECT_TRUE(axis.isEquivalent(MVector::zAxis));
  EXPECT_NEAR(angle, kPi / 2, 1e-15);
  // A zero rotation has no definite axis, so the call returns false, and the contents of axis and
  // angle are not checked afterwards.
  EXPECT_FALSE(MQuaternion::identity.getAxisAngle(axis, angle));
  EXPECT_TRUE(
      MVector::zAxis.rotateBy(MVector::kYaxis, kPi / 2).isEquivalent(MVector::xAxis, 1e-15));
}

TEST(MQuaternionTest, ProductsComposeLikeRowVectorMatrices) {
  const MQuaternion a(0.7, MVector(1, 2, 3)), b(-1.3, MVector(0, 1, -1));
  // With row vectors v * (A * B) equals (v * A) * B, so the left factor acts first, and quaternion
  // products have to keep that order.
  EXPECT_TRUE((a * b).asMatrix().isEquivalent(a.asMatrix() * b.asMatrix(), 1e-14));
  // a first, then b.
  const MVector v(0.3, -0.2, 0.9);
  EXPECT_TRUE(v.rotateBy(a * b).isEquivalent(v.rotateBy(a).rotateBy(b), 1e-14));
  EXPECT_TRUE((a * a.inverse()).isEquivalent(MQuaternion::identity, 1e-15));
  // Negating all four components gives the same rotation, so equivalence has to ignore the overall
  // sign.
  EXPECT_TRUE(a.isEquivalent(-a));
}

TEST(MQuaternionTest, FromMatrixRecoversTheRotationOfScaledMatrices) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < 100; ++i) {
    // Adding 1.5 keeps z at 0.5 or more, so the random axis can't shrink to zero length and leave
    // the rotation undefined.
    const MQuaternion q(u(rng) * kPi, MVector(u(rng), u(rng), u(rng) + 1.5));
    MMatrix m = q.asMatrix();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] *= 1.0 + r;  // scale rows by 1, 2, 3
    MQuaternion back;
    back = m;
    // Each row of the matrix was stretched by its own factor, so the conversion has to remove row
    // lengths before reading the rotation. The recovered quaternion may come back negated, which
    // isEquivalent accepts.
    EXPECT_TRUE(back.isEquivalent(q, 1e-12)) << i;
  }
}

TEST(MQuaternionTest, ShortestRotationBetweenDirections) {
  struct Case {
    MVector a, b;
  };
  // The third pair differs in length alone and needs no rotation. The last two are exact
  // opposites, where the cross product is zero and gives no axis, so some perpendicular axis must
  // be chosen.
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}},
                        {{1, 2, 3}, {-3, 1, 0.5}},
                        {{0, 0, 2}, {0, 0, 5}},
                        {{1, 0, 0}, {-1, 0, 0}},
                        {{0, 1, 1}, {0, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " -> " + testing::PrintToString(c.b));
    // Both sides are normalised because a rotation cannot change length; the directions alone have
    // to match.
    EXPECT_TRUE(c.a.normal().rotateBy(c.a.rotateTo(c.b)).isEquivalent(c.b.normal(), 1e-12));
  }
  EXPECT_TRUE(MQuaternion(MVector::zero, MVector::xAxis).isEquivalent(MQuaternion::identity));
}

TEST(MEulerRotationTest, XYZAppliesXFirst) {
  const MEulerRotation e(kPi / 2, kPi / 2, 0.0, MEulerRotation::kXYZ);
  // Y -> Z about X, then Z -> X about Y.
  EXPECT_TRUE(MVector::yAxis.rotateBy(e).isEquivalent(MVector::xAxis, 1e-15));
  // The angles are still given as x, y, z; the order argument changes just the sequence in which
  // they are applied.
  const MEulerRotation zyx(kPi / 2, kPi / 2, 0.0, MEulerRotation::kZYX);
  // Y first (Y stays), then X: Y -> Z.
  EXPECT_TRUE(MVector::yAxis.rotateBy(zyx).isEquivalent(MVector::zAxis, 1e-15));
}

TEST(MEulerRotationTest, DecomposeInvertsAsMatrixInEveryOrder) {
  const MEulerRotation::RotationOrder orders[] = {MEulerRotation::kXYZ, MEulerRotation::kYZX,
                                                  MEulerRotation::kZXY, MEulerRotation::kXZY,
                                                  MEulerRotation::kYXZ, MEulerRotation::kZYX};
  // The rows with y at plus or minus a quarter turn are degenerate for XYZ and ZYX, where Y is the
  // middle axis: the outer two angles then turn about the same line and no longer have a unique
  // split.
  const MVector angles[] = {{0.3, -0.7, 1.1},
                            {2.5, 0.2, -2.9},
                            {0.0, kPi / 2, 0.4},
                            {0.5, -kPi / 2, -0.3},
                            {0.0, 0.0, 0.0}};
  for (auto order : orders)
    for (const MVector& a : angles) {
      SCOPED_TRACE(testing::Message() << "order " << order << " angles " << a);
      const MEulerRotation e(a, order);
      const MEulerRotation d = MEulerRotation::decompose(e.asMatrix(), order);
      EXPECT_EQ(d.order, order);
      // Matrices are compared rather than angles, since different angle triples can describe one
      // rotation.
      EXPECT_TRUE(d.asMatrix().isEquivalent(e.asMatrix(), 1e-12));
      EXPECT_TRUE(e.asQuaternion().asMatrix().isEquivalent(e.asMatrix(), 1e-14));
      EXPECT_TRUE(e.reorder(MEulerRotation::kZXY).asMatrix().isEquivalent(e.asMatrix(), 1e-12));
    }
}

TEST(PointArrayTest, ConvertsToAndFromPlainArrays) {
  const double src[2][4] = {{1, 2, 3, 1}, {4, 5, 6, 2}};
  MPointArray points(src, 2);
  points.append(7, 8);
  points.append(MVector(1, 1, 1));
  ASSERT_EQ(points.length(), 4u);
  EXPECT_EQ(points[1], MPoint(4, 5, 6, 2));
  // append(7, 8) filled in z = 0 and w = 1. The point before it kept its stored w of 2, undivided.
  EXPECT_EQ(points[2], MPoint(7, 8, 0, 1));
  EXPECT_TRUE(points.set(3u, 9, 9, 9));
  float out[4][4];
  // get() writes one row of four floats per point, so the buffer needs as many rows as the array
  // has points, four here.
  points.get(out);
  EXPECT_EQ(out[3][0], 9.0f);
  EXPECT_EQ(out[1][3], 2.0f);
  MVectorArray vectors(3, MVector::xAxis);
  double vout[3][3];
  vectors.get(vout);
  EXPECT_EQ(vout[2][0], 1.0);
}

}  // namespace
