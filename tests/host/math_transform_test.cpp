// MTransformationMatrix: composition order, rotation about an axis through a pivot, scaling
// about a pivot, balanced pivots, decomposition of a matrix.
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

MMatrix translate(const MVector& t) {
  MMatrix m;
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
  return m;
}

MMatrix scaleMatrix(const double s[3]) {
  MMatrix m;
  for (int i = 0; i < 3; ++i) m[i][i] = s[i];
  return m;
}

// In row-vector form the three values are the share of y added to x, of z added to x and of z
// added to y, in this order.
MMatrix shearMatrix(const double sh[3]) {
  MMatrix m;
  m[1][0] = sh[0];
  m[2][0] = sh[1];
  m[2][1] = sh[2];
  return m;
}

// A transform with every component set, and the same components kept for the reference product.
struct Components {
  // All components differ from their neutral values, and the scale is uneven, so swapping two
  // factors of the product changes the result.
  double scale[3] = {1.5, 0.5, 2.0};
  double shear[3] = {0.2, -0.1, 0.3};
  MPoint scalePivot{1.0, -2.0, 0.5};
  MVector scalePivotTranslation{0.1, 0.2, 0.3};
  MPoint rotatePivot{-1.0, 0.5, 2.0};
  MVector rotatePivotTranslation{-0.4, 0.0, 0.7};
  MQuaternion orientation{0.4, MVector(0, 1, 1)};
  MEulerRotation rotation{0.3, -1.1, 2.0, MEulerRotation::kYZX};
  MVector translation{5.0, -3.0, 1.0};

  // The pivots are set with the balance flag off. Balancing would change other components to hold
  // the matrix still, and the result would no longer match reference(). EXPECT is used because
  // ASSERT cannot return from a function with a result.
  MTransformationMatrix build() const {
    MTransformationMatrix t;
    EXPECT_TRUE(t.setScale(scale, MSpace::kTransform));
    EXPECT_TRUE(t.setShear(shear, MSpace::kTransform));
    EXPECT_TRUE(t.setScalePivot(scalePivot, MSpace::kObject, false));
    EXPECT_TRUE(t.setScalePivotTranslation(scalePivotTranslation, MSpace::kTransform));
    EXPECT_TRUE(t.setRotatePivot(rotatePivot, MSpace::kObject, false));
    EXPECT_TRUE(t.setRotatePivotTranslation(rotatePivotTranslation, MSpace::kTransform));
    EXPECT_TRUE(t.setRotationOrientation(orientation));
    EXPECT_TRUE(t.rotateTo(rotation));
    EXPECT_TRUE(t.setTranslation(translation, MSpace::kTransform));
    return t;
  }

  // [-sp]·S·Sh·[sp]·[spt]·[-rp]·Ro·R·[rp]·[rpt]·T
  MMatrix reference() const {
    // The product is spelled out with plain matrices and takes nothing from MTransformationMatrix,
    // so it can serve as an independent check. The leftmost factor acts on a point first.
    const MVector sp(scalePivot), rp(rotatePivot);
    return translate(-sp) * scaleMatrix(scale) * shearMatrix(shear) * translate(sp) *
           translate(scalePivotTranslation) * translate(-rp) * orientation.asMatrix() *
           rotation.asMatrix() * translate(rp) * translate(rotatePivotTranslation) *
           translate(translation);
  }
};

TEST(MTransformationMatrixTest, ComposesComponentsInPivotOrder) {
  const Components c;
  const MTransformationMatrix t = c.build();
  EXPECT_TRUE(t.asMatrix().isEquivalent(c.reference(), 1e-12));
  EXPECT_TRUE((t.asMatrix() * t.asMatrixInverse()).isEquivalent(MMatrix::identity, 1e-12));
  // The argument is the share of the transform to apply: 1 gives the full matrix and 0 the
  // identity.
  EXPECT_TRUE(t.asMatrix(1.0).isEquivalent(t.asMatrix(), 1e-12));
  EXPECT_TRUE(t.asMatrix(0.0).isEquivalent(MMatrix::identity, 1e-12));
  // The scale and rotate parts each include their own pivots and pivot translations, so
  // multiplying them and adding the translation rebuilds the whole.
  EXPECT_TRUE((t.asScaleMatrix() * t.asRotateMatrix() * translate(c.translation))
                  .isEquivalent(t.asMatrix(), 1e-12));
}

TEST(MTransformationMatrixTest, RotatesAboutAnAxisThroughEachPivotInTurn) {
  // One transform reused for several pivots and angles, as a brush does per mirrored centre.
  MTransformationMatrix t(MMatrix::identity);
  struct Slot {
    MPoint pivot;
    MVector axis;
    double angle;
  };
  // The last slot repeats the first after two others, so anything left over from an earlier pivot
  // or angle would show up here.
  const Slot slots[] = {{{1, 2, 3}, {0, 0, 1}, 0.6},
                        {{-1, 2, 3}, {0, 0, 1}, -0.6},
                        {{4, -1, 0.5}, {1, 1, 0}, 2.2},
                        {{1, 2, 3}, {0, 0, 1}, 0.6}};
  const MPoint p(2.5, -0.5, 1.0);
  for (const Slot& s : slots) {
    SCOPED_TRACE(testing::PrintToString(s.pivot));
    // The transform is not reset between slots. The setters must replace the old pivot and
    // rotation and not add to them, and with balance off no compensating offset may build up.
    ASSERT_TRUE(t.setRotatePivot(s.pivot, MSpace::kWorld, false));
    ASSERT_TRUE(t.setToRotationAxis(s.axis, s.angle));
    // The expected point is worked out without any matrix: take the offset from the pivot, rotate
    // it, and add the pivot again.
    const MPoint expected = s.pivot + (p - s.pivot).rotateBy(MQuaternion(s.angle, s.axis));
    EXPECT_TRUE((p * t.asMatrix()).isEquivalent(expected, 1e-12));
    // The pivot itself stays put.
    EXPECT_TRUE((s.pivot * t.asMatrix()).isEquivalent(s.pivot, 1e-12));
    EXPECT_TRUE(t.rotatePivot(MSpace::kWorld).isEquivalent(s.pivot, 1e-12));
  }
}

TEST(MTransformationMatrixTest, ScalesAboutEachPivotAlongWorldAxes) {
  MTransformationMatrix t(MMatrix::identity);
  struct Slot {
    MPoint pivot;
    double factors[3];
  };
  // Uniform, uneven and neutral factors follow each other. The last slot must give the point back
  // unchanged, even though the slot before it scaled unevenly.
  const Slot slots[] = {{{1, 2, 3}, {2, 2, 2}}, {{-1, 0, 0}, {1, 0.5, 3}}, {{0, 5, -2}, {1, 1, 1}}};
  const MPoint p(2.0, -1.0, 4.0);
  for (const Slot& s : slots) {
    SCOPED_TRACE(testing::PrintToString(s.pivot));
    ASSERT_TRUE(t.setScalePivot(s.pivot, MSpace::kWorld, false));
    ASSERT_TRUE(t.setScale(s.factors, MSpace::kWorld));
    const MVector d = p - s.pivot;
    // For the first slot the offset is (1, -3, 1). Doubled and added to the pivot (1, 2, 3) it
    // gives (3, -4, 5).
    const MPoint expected =
        s.pivot + MVector(d.x * s.factors[0], d.y * s.factors[1], d.z * s.factors[2]);
    EXPECT_TRUE((p * t.asMatrix()).isEquivalent(expected, 1e-12));
    double back[3];
    t.getScale(back, MSpace::kWorld);
    EXPECT_EQ(back[1], s.factors[1]);
  }
}

TEST(MTransformationMatrixTest, RejectedRotationLeavesTheTransformAsItWas) {
  MTransformationMatrix t;
  ASSERT_TRUE(t.setToRotationAxis(MVector::yAxis, 1.0));
  const MMatrix before = t.asMatrix();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A zero axis has no direction to turn about, and a NaN or an infinity would spread into the
  // whole matrix. Each of these calls has to check its input before it stores anything.
  EXPECT_FALSE(t.setToRotationAxis(MVector::zero, 1.0));
  EXPECT_FALSE(t.setToRotationAxis(MVector(nan, 0, 0), 1.0));
  EXPECT_FALSE(t.setToRotationAxis(MVector::xAxis, nan));
  EXPECT_FALSE(t.setRotatePivot(MPoint(nan, 0, 0), MSpace::kWorld, false));
  const double badScale[3] = {1.0, std::numeric_limits<double>::infinity(), 1.0};
  EXPECT_FALSE(t.setScale(badScale, MSpace::kWorld));
  // The comparison is exact on purpose: a rejected call may not leave even a rounding difference
  // behind.
  EXPECT_EQ(t.asMatrix(), before);
}

TEST(MTransformationMatrixTest, BalancedPivotsKeepTheMatrix) {
  const Components c;
  MTransformationMatrix t = c.build();
  const MMatrix before = t.asMatrix();
  // With balance on, the transform makes up for the moved pivot, so points land where they did
  // before although the pivot reads back as the new one.
  ASSERT_TRUE(t.setRotatePivot(MPoint(3, 3, -1), MSpace::kObject, true));
  EXPECT_TRUE(t.asMatrix().isEquivalent(before, 1e-12));
  EXPECT_TRUE(t.rotatePivot(MSpace::kObject).isEquivalent(MPoint(3, 3, -1)));
  ASSERT_TRUE(t.setScalePivot(MPoint(-2, 0, 4), MSpace::kObject, true));
  EXPECT_TRUE(t.asMatrix().isEquivalent(before, 1e-12));
  // Unbalanced, the same move changes the transform.
  ASSERT_TRUE(t.setScalePivot(MPoint(0, 0, 0), MSpace::kObject, false));
  EXPECT_FALSE(t.asMatrix().isEquivalent(before, 1e-6));
}

TEST(MTransformationMatrixTest, DecomposesMatricesIntoComponents) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    // The first two factors lie in 0.1..1.9 and the third in 0.5..2.5, so none comes near 0, where
    // shear and rotation could not be recovered. Odd rounds make the third negative to cover
    // mirrored matrices.
    const double s[3] = {1.0 + u(rng) * 0.9, 1.0 + u(rng) * 0.9,
                         (i % 2 ? -1.0 : 1.0) * (1.5 + u(rng))};
    const double sh[3] = {u(rng), u(rng), u(rng)};
    // The z part of the axis is at least 0.2, so the axis can never be zero.
    const MQuaternion r(u(rng) * kPi, MVector(u(rng), u(rng), 1.2 + u(rng)));
    const MVector tr(u(rng) * 10, u(rng) * 10, u(rng) * 10);
    // No pivots take part, because a bare matrix cannot tell a pivot from a translation. The
    // factors follow the same order as in reference().
    const MMatrix m = scaleMatrix(s) * shearMatrix(sh) * r.asMatrix() * translate(tr);
    const MTransformationMatrix t(m);
    EXPECT_TRUE(t.asMatrix().isEquivalent(m, 1e-10));
    EXPECT_TRUE(t.getTranslation(MSpace::kTransform).isEquivalent(tr, 1e-12));
    double gotScale[3], gotShear[3];
    t.getScale(gotScale, MSpace::kTransform);
    t.getShear(gotShear, MSpace::kTransform);
    for (int k = 0; k < 3; ++k) {
      // The minus sign of a mirrored matrix could be put on any axis. The decomposition has to put
      // it on z to match the input.
      EXPECT_NEAR(gotScale[k], s[k], 1e-10);
      EXPECT_NEAR(gotShear[k], sh[k], 1e-10);
    }
    if (s[2] > 0) {
      EXPECT_TRUE(t.rotation().isEquivalent(r, 1e-10));
    }
  }
}

TEST(MTransformationMatrixTest, DecomposesDegenerateMatricesWithoutNaNs) {
  MMatrix flat;
  // With a y scale of 0 the second row is zero and has no direction, so the decomposition must
  // choose one itself instead of dividing by its length.
  flat[1][1] = 0.0;
  flat[3][0] = 2.0;
  const MTransformationMatrix t(flat);
  EXPECT_TRUE(t.asMatrix().isEquivalent(flat, 1e-12));
  double zero[4][4] = {};
  const MMatrix collapsed(zero);
  const MTransformationMatrix z(collapsed);
  // For a matrix of zeros no particular components are expected, just that no element is NaN.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(std::isnan(z.asMatrix()[r][c]));
}

TEST(MTransformationMatrixTest, RotationSpacesAndEulerAngles) {
  const MQuaternion a(0.5, MVector::xAxis), b(0.8, MVector::yAxis);
  MTransformationMatrix t;
  t.rotateTo(a);
  // In world space the new rotation acts after the present one, hence a * b in row-vector order.
  // In object space it acts first, giving b * a. The two axes differ, so the results do too.
  t.rotateBy(b, MSpace::kWorld);
  EXPECT_TRUE(t.rotation().isEquivalent(a * b, 1e-14));
  t.rotateTo(a);
  t.rotateBy(b, MSpace::kObject);
  EXPECT_TRUE(t.rotation().isEquivalent(b * a, 1e-14));

  // Angles beyond a half turn read back as they were set.
  const double angles[3] = {4.0, 0.0, -5.0};
  // 4.0 and -5.0 lie beyond pi. Angles recovered from a quaternion or matrix would come back
  // within a half turn, so the exact comparison below requires the given angles to be kept.
  ASSERT_TRUE(t.setRotation(angles, MTransformationMatrix::kZXY));
  double back[3];
  MTransformationMatrix::RotationOrder order;
  t.getRotation(back, order);
  EXPECT_EQ(order, MTransformationMatrix::kZXY);
  EXPECT_EQ(back[0], 4.0);
  EXPECT_EQ(back[2], -5.0);
  const double more[3] = {0.5, 0.25, 0.0};
  // With the same order the angles are added one by one: 4.0 + 0.5, 0.0 + 0.25 and -5.0 + 0.0.
  ASSERT_TRUE(t.addRotation(more, MTransformationMatrix::kZXY, MSpace::kTransform));
  EXPECT_TRUE(
      t.eulerRotation().isEquivalent(MEulerRotation(4.5, 0.25, -5.0, MEulerRotation::kZXY)));
  EXPECT_TRUE(t.asMatrix().isEquivalent(
      MEulerRotation(4.5, 0.25, -5.0, MEulerRotation::kZXY).asMatrix(), 1e-12));
  EXPECT_FALSE(t.setRotation(angles, MTransformationMatrix::kInvalid));

  // A new order needs different angles for the same rotation, so the check compares matrices and
  // not the angles.
  ASSERT_TRUE(t.reorderRotation(MTransformationMatrix::kXYZ));
  EXPECT_EQ(t.rotationOrder(), MTransformationMatrix::kXYZ);
  EXPECT_TRUE(t.eulerRotation().asMatrix().isEquivalent(t.asMatrix(), 1e-12));
}

TEST(MTransformationMatrixTest, WorldPivotsFollowTheTranslation) {
  MTransformationMatrix t;
  t.setTranslation(MVector(10, 0, 0), MSpace::kTransform);
  t.setRotatePivot(MPoint(1, 1, 1), MSpace::kObject, false);
  // The world pivot is the object pivot taken through the transform: (1, 1, 1) moved by (10, 0,
  // 0).
  EXPECT_TRUE(t.rotatePivot(MSpace::kWorld).isEquivalent(MPoint(11, 1, 1)));
  EXPECT_TRUE((MPoint(1, 1, 1) * t.asMatrix()).isEquivalent(MPoint(11, 1, 1)));
  t.setRotatePivot(MPoint(12, 0, 0), MSpace::kWorld, false);
  // Set in world space, the pivot goes back through the transform before it is stored, so 12 - 10
  // = 2. The scale pivot below follows the same rule with 13 - 10 = 3.
  EXPECT_TRUE(t.rotatePivot(MSpace::kObject).isEquivalent(MPoint(2, 0, 0)));
  t.setScalePivot(MPoint(13, 0, 0), MSpace::kWorld, false);
  EXPECT_TRUE(t.scalePivot(MSpace::kObject).isEquivalent(MPoint(3, 0, 0)));
}

}  // namespace
