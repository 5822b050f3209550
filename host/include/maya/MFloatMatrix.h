// MFloatMatrix: a 4×4 matrix of floats for row vectors, like MMatrix.
#pragma once

#include <maya/MStatus.h>

#include <ostream>

// Holds sixteen floats as four rows of four and offers element access, arithmetic, comparison and
// inversion on them. Points and vectors multiply from the left as rows, so in a product the left
// matrix acts first: p * (A * B) applies A, then B. The compound operators and the setTo methods
// change the matrix and return it, while the plain operators return a new one.
class MMatrix;

class MFloatMatrix {
 public:
  // The identity.
  MFloatMatrix();
  MFloatMatrix(const float m[4][4]);
  // The array parameter is really a pointer to rows of four, so the caller must supply four full
  // rows.
  MFloatMatrix(const double m[4][4]);
  // Rounds a double matrix to float.
  explicit MFloatMatrix(const MMatrix& m);

  float matrix[4][4];

  float& operator()(unsigned int row, unsigned int col);
  float operator()(unsigned int row, unsigned int col) const;
  // Returns a pointer to a row, which makes m[3][0] work; the column index is then plain pointer
  // indexing without a bounds check.
  float* operator[](unsigned int row);
  const float* operator[](unsigned int row) const;
  MStatus get(float dest[4][4]) const;
  MStatus get(double dest[4][4]) const;

  MFloatMatrix operator*(const MFloatMatrix& o) const;
  MFloatMatrix& operator*=(const MFloatMatrix& o);
  MFloatMatrix operator*(float s) const;
  MFloatMatrix& operator*=(float s);
  MFloatMatrix operator+(const MFloatMatrix& o) const;
  MFloatMatrix& operator+=(const MFloatMatrix& o);
  MFloatMatrix operator-(const MFloatMatrix& o) const;
  MFloatMatrix& operator-=(const MFloatMatrix& o);

  bool operator==(const MFloatMatrix& o) const;
  bool operator!=(const MFloatMatrix& o) const { return !(*this == o); }
  bool isEquivalent(const MFloatMatrix& o, float tolerance = 1.0e-5f) const;
  bool isSingular() const;

  MFloatMatrix transpose() const;
  // The inverse (computed in double precision); the identity for a singular matrix.
  MFloatMatrix inverse() const;
  MFloatMatrix adjoint() const;
  MFloatMatrix homogenize() const;
  float det4x4() const;
  float det3x3() const;
  MFloatMatrix& setToIdentity();
  MFloatMatrix& setToProduct(const MFloatMatrix& left, const MFloatMatrix& right);

  static const MFloatMatrix identity;
};

std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m);
