// MMatrix and MFloatMatrix: products in row-vector order, inverse, determinant; points and
// vectors transformed by them.
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A new MMatrix is the identity, so setting the last row is enough. Points are row vectors
// multiplied from the left, which is why the offset sits in row 3 and not in column 3.
MMatrix translation(double x, double y, double z) {
  MMatrix m;
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  return m;
}

// A factor of 0 is allowed and gives the singular matrices that the tests below need.
MMatrix scaling(double x, double y, double z) {
  MMatrix m;
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
  return m;
}

// Quarter turn about Z, row-vector form: X goes to Y.
MMatrix quarterTurnZ() {
  // Each row is the image of one axis: row 0 sends X to +Y and row 1 sends Y to -X, so (1, 2, 3)
  // becomes (-2, 1, 3).
  MMatrix m;
  m[0][0] = 0.0;
  m[0][1] = 1.0;
  m[1][0] = -1.0;
  m[1][1] = 0.0;
  return m;
}

// A random matrix made well conditioned by a dominant diagonal.
MMatrix randomMatrix(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  MMatrix m;
  // A diagonal entry has a magnitude of 3 to 5, while the other three entries of its row add up to
  // 3 at most, which keeps the matrix away from singular. The order of the random calls within the
  // expression is up to the compiler, so the tests must not rely on particular values.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = u(rng) + (r == c ? 4.0 * (u(rng) < 0 ? -1.0 : 1.0) : 0.0);
  return m;
}

TEST(MMatrixTest, InverseOfRandomMatricesGivesIdentityBothWays) {
  // The fixed seed makes a failing index from the trace repeatable.
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    const MMatrix m = randomMatrix(rng);
    SCOPED_TRACE(i);
    EXPECT_TRUE((m * m.inverse()).isEquivalent(MMatrix::identity, 1e-12));
    EXPECT_TRUE((m.inverse() * m).isEquivalent(MMatrix::identity, 1e-12));
    EXPECT_FALSE(m.isSingular());
  }
}

TEST(MMatrixTest, InverseNeedsPivotingWhenTheDiagonalIsZero) {
  // A permutation: plain elimination without row swaps would divide by zero.
  double p[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
  const MMatrix m(p);
  // The inverse of a permutation matrix is its transpose, so the expected result needs no second
  // inversion.
  EXPECT_TRUE(m.inverse().isEquivalent(m.transpose(), 1e-15));
}

TEST(MMatrixTest, SingularMatrixInvertsToIdentityInsteadOfInfinities) {
  const MMatrix flat = scaling(1.0, 0.0, 1.0);
  EXPECT_TRUE(flat.isSingular());
  EXPECT_EQ(flat.inverse(), MMatrix::identity);
  double zero[4][4] = {};
  EXPECT_EQ(MMatrix(zero).inverse(), MMatrix::identity);
  MMatrix nan;
  // A NaN compares false with every threshold, so it has to be caught in a way that still reports
  // the matrix as singular.
  nan(1, 2) = std::nan("");
  EXPECT_TRUE(nan.isSingular());
  // Tiny but regular scales still invert.
  const MMatrix tiny = scaling(1e-6, 1e-6, 1e-6);
  // The determinant here is 1e-18. A fixed limit on its size would wrongly call this matrix
  // singular.
  EXPECT_FALSE(tiny.isSingular());
  EXPECT_TRUE((tiny * tiny.inverse()).isEquivalent(MMatrix::identity, 1e-9));
}

TEST(MMatrixTest, DeterminantAndAdjointAgree) {
  std::mt19937 rng(11);
  for (int i = 0; i < 20; ++i) {
    const MMatrix m = randomMatrix(rng);
    const double det = m.det4x4();
    // The product with the adjoint is det times the identity, so the tolerance grows with det as
    // well.
    EXPECT_TRUE((m * m.adjoint()).isEquivalent(MMatrix::identity * det, 1e-9 * std::fabs(det)));
    EXPECT_TRUE(m.inverse().isEquivalent(m.adjoint() * (1.0 / det), 1e-12));
  }
  // Translation leaves the determinant alone, so what remains is 2 * 3 * 4 = 24.
  EXPECT_DOUBLE_EQ((scaling(2, 3, 4) * translation(5, 6, 7)).det4x4(), 24.0);
  EXPECT_DOUBLE_EQ(scaling(2, 3, 4).det3x3(), 24.0);
}

TEST(MMatrixTest, PointsMapAsRowVectorsWithTranslationInTheLastRow) {
  const MPoint p(1.0, 2.0, 3.0);
  EXPECT_TRUE((p * translation(10, 20, 30)).isEquivalent(MPoint(11, 22, 33)));
  EXPECT_TRUE((p * quarterTurnZ()).isEquivalent(MPoint(-2, 1, 3)));
  // A × B applies A first: scale, then move.
  EXPECT_TRUE((p * (scaling(2, 2, 2) * translation(1, 0, 0))).isEquivalent(MPoint(3, 4, 6)));
  // Moving first gives (1 + 1) * 2 = 4 in x, where scaling first gave 1 * 2 + 1 = 3.
  EXPECT_TRUE((p * (translation(1, 0, 0) * scaling(2, 2, 2))).isEquivalent(MPoint(4, 4, 6)));
  MPoint q = p;
  q *= translation(0, 0, -3);
  EXPECT_TRUE(q.isEquivalent(MPoint(1, 2, 0)));
}

TEST(MMatrixTest, VectorsIgnoreTranslation) {
  const MVector v(1.0, 2.0, 3.0);
  // Compared exactly: a vector leaves out the last row altogether instead of adding and removing
  // it.
  EXPECT_EQ(v * translation(10, 20, 30), v);
  EXPECT_TRUE((v * (quarterTurnZ() * translation(5, 5, 5))).isEquivalent(MVector(-2, 1, 3)));
  const MFloatVector fv(1.0f, 0.0f, 0.0f);
  EXPECT_TRUE((fv * MFloatMatrix(quarterTurnZ() * translation(1, 1, 1)))
                  .isEquivalent(MFloatVector(0, 1, 0)));
}

TEST(MMatrixTest, ProjectiveColumnGivesHomogeneousPoints) {
  MMatrix m;
  m(0, 3) = 1.0;  // w' = x + w
  MPoint p = MPoint(3.0, 0.0, 0.0) * m;
  EXPECT_DOUBLE_EQ(p.w, 4.0);
  p.cartesianize();
  // Dividing by w = 4 turns x = 3 into 0.75.
  EXPECT_TRUE(p.isEquivalent(MPoint(0.75, 0, 0)));
  EXPECT_EQ(m.homogenize(), MMatrix::identity);
}

TEST(MMatrixTest, AccessorsAddressTheSameElements) {
  MMatrix m;
  m(1, 2) = 5.0;
  EXPECT_EQ(m[1][2], 5.0);
  EXPECT_EQ(m.matrix[1][2], 5.0);
  EXPECT_EQ(m.transpose()(2, 1), 5.0);
  double out[4][4];
  m.get(out);
  EXPECT_EQ(MMatrix(out), m);
  EXPECT_NE(m, MMatrix::identity);
  EXPECT_TRUE((m + m - m).isEquivalent(m));
}

TEST(MFloatMatrixTest, InverseAndConversions) {
  std::mt19937 rng(3);
  for (int i = 0; i < 50; ++i) {
    const MFloatMatrix m(randomMatrix(rng));
    // Single precision needs a much wider tolerance than the 1e-12 used for MMatrix.
    EXPECT_TRUE((m * m.inverse()).isEquivalent(MFloatMatrix::identity, 1e-5f));
  }
  const MFloatMatrix t(translation(1, 2, 3));
  EXPECT_TRUE((MFloatPoint(1, 1, 1) * t).isEquivalent(MFloatPoint(2, 3, 4)));
  EXPECT_TRUE(MMatrix(t).isEquivalent(translation(1, 2, 3)));
  EXPECT_TRUE(MFloatMatrix(scaling(1, 0, 1)).isSingular());
  EXPECT_EQ(MFloatMatrix(scaling(1, 0, 1)).inverse(), MFloatMatrix::identity);
}

}  // namespace
