// MFloatMatrix: 4×4 float matrix arithmetic; inverse and determinants in double precision.
#include <maya/MFloatMatrix.h>
#include <maya/MMatrix.h>

#include "math/MatrixKernels.h"

#include <cassert>
#include <cmath>

// Elementwise arithmetic, products and comparisons run directly on the 4×4 float array, while
// inverse, adjoint, determinants and the singularity test widen to MMatrix, compute in double and
// narrow the result. For sums, differences and scalar products the binary form copies this matrix
// and reuses the compound operator; for the matrix product it is the other way round. With row
// vectors, a * b applies a first and then b.
const MFloatMatrix MFloatMatrix::identity;

namespace {

// Narrows to float, so results of the double routines are rounded once, at the end.
MFloatMatrix fromDouble(const double m[4][4]) { return MFloatMatrix(m); }

}  // namespace

MFloatMatrix::MFloatMatrix() { host::detail::setIdentity(matrix); }

MFloatMatrix::MFloatMatrix(const float m[4][4]) { host::detail::convert(m, matrix); }

MFloatMatrix::MFloatMatrix(const double m[4][4]) { host::detail::convert(m, matrix); }

MFloatMatrix::MFloatMatrix(const MMatrix& m) : MFloatMatrix(m.matrix) {}

float& MFloatMatrix::operator()(unsigned int row, unsigned int col) {
  assert(row < 4 && col < 4);
  // The mask keeps the index inside the array when assert is compiled out: row 5 becomes row 1.
  return matrix[row & 3][col & 3];
}

float MFloatMatrix::operator()(unsigned int row, unsigned int col) const {
  assert(row < 4 && col < 4);
  return matrix[row & 3][col & 3];
}

float* MFloatMatrix::operator[](unsigned int row) {
  assert(row < 4);
  return matrix[row & 3];
}

const float* MFloatMatrix::operator[](unsigned int row) const {
  assert(row < 4);
  return matrix[row & 3];
}

MStatus MFloatMatrix::get(float dest[4][4]) const {
  host::detail::convert(matrix, dest);
  return MStatus();
}

MStatus MFloatMatrix::get(double dest[4][4]) const {
  host::detail::convert(matrix, dest);
  return MStatus();
}

MFloatMatrix MFloatMatrix::operator*(const MFloatMatrix& o) const {
  MFloatMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.matrix[r][c] = matrix[r][0] * o.matrix[0][c] + matrix[r][1] * o.matrix[1][c] +
                         matrix[r][2] * o.matrix[2][c] + matrix[r][3] * o.matrix[3][c];
  return out;
}

// The product is built in a temporary before the assignment, so m *= m reads unmodified elements.
MFloatMatrix& MFloatMatrix::operator*=(const MFloatMatrix& o) { return *this = *this * o; }

MFloatMatrix MFloatMatrix::operator*(float s) const {
  MFloatMatrix out(*this);
  return out *= s;
}

MFloatMatrix& MFloatMatrix::operator*=(float s) {
  for (auto& row : matrix)
    for (float& v : row) v *= s;
  return *this;
}

MFloatMatrix MFloatMatrix::operator+(const MFloatMatrix& o) const {
  MFloatMatrix out(*this);
  return out += o;
}

MFloatMatrix& MFloatMatrix::operator+=(const MFloatMatrix& o) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] += o.matrix[r][c];
  return *this;
}

MFloatMatrix MFloatMatrix::operator-(const MFloatMatrix& o) const {
  MFloatMatrix out(*this);
  return out -= o;
}

MFloatMatrix& MFloatMatrix::operator-=(const MFloatMatrix& o) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] -= o.matrix[r][c];
  return *this;
}

bool MFloatMatrix::operator==(const MFloatMatrix& o) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (matrix[r][c] != o.matrix[r][c]) return false;
  return true;
}

// Compares the difference per element with an inclusive bound; the negated <= makes a NaN
// difference count as not equivalent.
bool MFloatMatrix::isEquivalent(const MFloatMatrix& o, float tolerance) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(matrix[r][c] - o.matrix[r][c]) <= tolerance)) return false;
  return true;
}

bool MFloatMatrix::isSingular() const { return MMatrix(*this).isSingular(); }

MFloatMatrix MFloatMatrix::transpose() const {
  MFloatMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.matrix[r][c] = matrix[c][r];
  return out;
}

// A singular matrix comes back as identity, inherited from MMatrix::inverse, so call isSingular
// when the two cases must be told apart.
MFloatMatrix MFloatMatrix::inverse() const { return fromDouble(MMatrix(*this).inverse().matrix); }

MFloatMatrix MFloatMatrix::adjoint() const { return fromDouble(MMatrix(*this).adjoint().matrix); }

// Forces the last column to 0, 0, 0, 1, which drops a projective part but keeps the translation in
// row 3.
MFloatMatrix MFloatMatrix::homogenize() const {
  MFloatMatrix out(*this);
  out.matrix[0][3] = out.matrix[1][3] = out.matrix[2][3] = 0.0f;
  out.matrix[3][3] = 1.0f;
  return out;
}

float MFloatMatrix::det4x4() const { return static_cast<float>(MMatrix(*this).det4x4()); }

float MFloatMatrix::det3x3() const { return static_cast<float>(MMatrix(*this).det3x3()); }

MFloatMatrix& MFloatMatrix::setToIdentity() {
  host::detail::setIdentity(matrix);
  return *this;
}

// Either argument may be this matrix, since left * right is complete before it is stored.
MFloatMatrix& MFloatMatrix::setToProduct(const MFloatMatrix& left, const MFloatMatrix& right) {
  return *this = left * right;
}

std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m) { return os << MMatrix(m); }
