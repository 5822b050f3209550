// MMatrix: a 4×4 matrix of doubles for row vectors: a point p maps to p × M, the translation sits
// in row 3, and A × B applies A first.
#pragma once

#include <maya/MStatus.h>

#include <ostream>

class MFloatMatrix;

class MMatrix {
 public:
  // The identity.
  MMatrix();
  MMatrix(const double m[4][4]);
  MMatrix(const float m[4][4]);
  // Widens a float matrix.
  explicit MMatrix(const MFloatMatrix& m);

  double matrix[4][4];

  double& operator()(unsigned int row, unsigned int col);
  double operator()(unsigned int row, unsigned int col) const;
  double* operator[](unsigned int row);
  const double* operator[](unsigned int row) const;
  MStatus get(double dest[4][4]) const;
  MStatus get(float dest[4][4]) const;

  MMatrix operator*(const MMatrix& o) const;
  MMatrix& operator*=(const MMatrix& o);
  MMatrix operator*(double s) const;
  MMatrix& operator*=(double s);
  MMatrix operator+(const MMatrix& o) const;
  MMatrix& operator+=(const MMatrix& o);
  MMatrix operator-(const MMatrix& o) const;
  MMatrix& operator-=(const MMatrix& o);

  // Exact comparison.
  bool operator==(const MMatrix& o) const;
  bool operator!=(const MMatrix& o) const { return !(*this == o); }
  // Every element within tolerance.
  bool isEquivalent(const MMatrix& o, double tolerance = 1.0e-10) const;
  // True when the determinant is (numerically) zero, so inverse() has no meaning.
  bool isSingular() const;

  MMatrix transpose() const;
  // The inverse; the identity for a singular matrix (see isSingular), so that a degenerate
  // transform never fills geometry with infinities.
  MMatrix inverse() const;
  // The transposed matrix of cofactors.
  MMatrix adjoint() const;
  // The matrix with its last column set to (0, 0, 0, 1).
  MMatrix homogenize() const;
  double det4x4() const;
  // Determinant of the upper-left 3×3.
  double det3x3() const;
  MMatrix& setToIdentity();
  MMatrix& setToProduct(const MMatrix& left, const MMatrix& right);

  static const MMatrix identity;
};

inline MMatrix operator*(double s, const MMatrix& m) { return m * s; }

std::ostream& operator<<(std::ostream& os, const MMatrix& m);
