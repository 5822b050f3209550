// MMatrix: 4×4 double matrix arithmetic for row vectors.
#include <maya/MFloatMatrix.h>
#include <maya/MMatrix.h>

#include "math/MatrixKernels.h"

#include <cassert>
#include <cmath>

// Stores 4×4 doubles by row and delegates products, inversion, the adjoint and determinants to the
// host::detail kernels; simple elementwise work is done in loops here. A row vector is multiplied
// from the left, so in a * b the effect of a comes first, and translation sits in row 3. The
// default constructor sets identity, which gives methods that build a result a defined starting
// value.
const MMatrix MMatrix::identity;

MMatrix::MMatrix() { host::detail::setIdentity(matrix); }

MMatrix::MMatrix(const double m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = m[r][c];
}

// Widening float to double is exact, so float values survive a round trip through this type.
MMatrix::MMatrix(const float m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = m[r][c];
}

MMatrix::MMatrix(const MFloatMatrix& m) : MMatrix(m.matrix) {}

double& MMatrix::operator()(unsigned int row, unsigned int col) {
  assert(row < 4 && col < 4);
  // Without assert the mask wraps the index, so column 6 reads column 2.
  return matrix[row & 3][col & 3];
}

double MMatrix::operator()(unsigned int row, unsigned int col) const {
  assert(row < 4 && col < 4);
  return matrix[row & 3][col & 3];
}

double* MMatrix::operator[](unsigned int row) {
  assert(row < 4);
  return matrix[row & 3];
}

const double* MMatrix::operator[](unsigned int row) const {
  assert(row < 4);
  return matrix[row & 3];
}

MStatus MMatrix::get(double dest[4][4]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) dest[r][c] = matrix[r][c];
  return MStatus();
}

MStatus MMatrix::get(float dest[4][4]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) dest[r][c] = static_cast<float>(matrix[r][c]);
  return MStatus();
}

MMatrix MMatrix::operator*(const MMatrix& o) const {
  MMatrix out;
  // The kernel writes into a separate matrix, so *= can use this object as an operand and as the
  // target.
  host::detail::multiply(matrix, o.matrix, out.matrix);
  return out;
}

MMatrix& MMatrix::operator*=(const MMatrix& o) { return *this = *this * o; }

MMatrix MMatrix::operator*(double s) const {
  MMatrix out(*this);
  return out *= s;
}

MMatrix& MMatrix::operator*=(double s) {
  for (auto& row : matrix)
    for (double& v : row) v *= s;
  return *this;
}

MMatrix MMatrix::operator+(const MMatrix& o) const {
  MMatrix out(*this);
  return out += o;
}

MMatrix& MMatrix::operator+=(const MMatrix& o) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] += o.matrix[r][c];
  return *this;
}

MMatrix MMatrix::operator-(const MMatrix& o) const {
  MMatrix out(*this);
  return out -= o;
}

MMatrix& MMatrix::operator-=(const MMatrix& o) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] -= o.matrix[r][c];
  return *this;
}

// Exact comparison: a NaN element makes a matrix unequal even to itself, and 0.0 equals -0.0. Use
// isEquivalent for computed values.
bool MMatrix::operator==(const MMatrix& o) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (matrix[r][c] != o.matrix[r][c]) return false;
  return true;
}

bool MMatrix::isEquivalent(const MMatrix& o, double tolerance) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(matrix[r][c] - o.matrix[r][c]) <= tolerance)) return false;
  return true;
}

// Runs a full inversion and discards it; inverse uses the same kernel, so the two agree on what
// counts as singular.
bool MMatrix::isSingular() const {
  double inv[4][4];
  return !host::detail::invert(matrix, inv);
}

MMatrix MMatrix::transpose() const {
  MMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.matrix[r][c] = matrix[c][r];
  return out;
}

MMatrix MMatrix::inverse() const {
  MMatrix out;
  // A failed inversion yields identity instead of an error, whatever the kernel wrote to out.
  if (!host::detail::invert(matrix, out.matrix)) out.setToIdentity();
  return out;
}

MMatrix MMatrix::adjoint() const {
  MMatrix out;
  host::detail::adjoint(matrix, out.matrix);
  return out;
}

// Translation in row 3 is kept; the last column is overwritten, not divided out.
MMatrix MMatrix::homogenize() const {
  MMatrix out(*this);
  out.matrix[0][3] = out.matrix[1][3] = out.matrix[2][3] = 0.0;
  out.matrix[3][3] = 1.0;
  return out;
}

double MMatrix::det4x4() const { return host::detail::determinant4(matrix); }

double MMatrix::det3x3() const { return host::detail::determinant3(matrix); }

MMatrix& MMatrix::setToIdentity() {
  host::detail::setIdentity(matrix);
  return *this;
}

MMatrix& MMatrix::setToProduct(const MMatrix& left, const MMatrix& right) {
  return *this = left * right;
}

std::ostream& operator<<(std::ostream& os, const MMatrix& m) {
  os << '[';
  for (int r = 0; r < 4; ++r) {
    // Rows are nested in brackets, so identity starts with [[1, 0, 0, 0], [0, 1, 0, 0].
    os << (r ? ", [" : "[");
    for (int c = 0; c < 4; ++c) os << (c ? ", " : "") << m.matrix[r][c];
    os << ']';
  }
  return os << ']';
}
