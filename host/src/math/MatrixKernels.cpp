// 4×4 matrix kernels: product, inverse, adjoint, determinants.
#include "math/MatrixKernels.h"

#include <cmath>
#include <utility>

namespace host::detail {
namespace {

// Determinant of the 3×3 minor that leaves out row skipRow and column skipCol.
double minor3(const double m[4][4], int skipRow, int skipCol) {
  // rows and cols hold the three kept indices in rising order: skipping row 1 gives rows = {0, 2,
  // 3}, so e(1, 0) reads row 2 at the first kept column.
  int rows[3], cols[3];
  for (int i = 0, r = 0; i < 4; ++i)
    if (i != skipRow) rows[r++] = i;
  for (int i = 0, c = 0; i < 4; ++i)
    if (i != skipCol) cols[c++] = i;
  auto e = [&](int r, int c) { return m[rows[r]][cols[c]]; };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

void setIdentity(double m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

void setIdentity(float m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// With row vectors, a × b applies a first and then b.
void multiply(const double a[4][4], const double b[4][4], double out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

bool invert(const double m[4][4], double out[4][4]) {
  // Elimination runs on this copy, and out is first written after all of m has been read, so out
  // may be the same array as m.
  double a[4][4];
  double largest = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r][c];
      largest = std::fmax(largest, std::fabs(m[r][c]));
      // fmax passes over NaN, so a non-finite element has to be caught here and not through
      // largest.
      if (!std::isfinite(m[r][c])) return false;
    }
  if (largest == 0.0) return false;
  setIdentity(out);
  // A pivot this small against the largest element means the rows are dependent up to rounding.
  const double tiny = largest * 1.0e-14;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    // Taking the largest entry left in the column lets a matrix with a zero on its diagonal still
    // be inverted, by swapping in a lower row.
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) <= tiny) return false;
    if (pivot != col)
      for (int c = 0; c < 4; ++c) {
        std::swap(a[pivot][c], a[col][c]);
        std::swap(out[pivot][c], out[col][c]);
      }
    const double scale = 1.0 / a[col][col];
    for (int c = 0; c < 4; ++c) {
      a[col][c] *= scale;
      out[col][c] *= scale;
    }
    // Clearing the column above the pivot as well as below turns a into the identity; the same
    // steps applied to out turn it into the inverse.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // f is saved first because the loop below overwrites a[r][col].
      const double f = a[r][col];
      if (f == 0.0) continue;
      for (int c = 0; c < 4; ++c) {
        a[r][c] -= f * a[col][c];
        out[r][c] -= f * out[col][c];
      }
    }
  }
  return true;
}

void adjoint(const double m[4][4], double out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double sign = ((r + c) & 1) ? -1.0 : 1.0;
      // The swapped indices transpose the cofactors, so m × out is the determinant times the
      // identity, even for a singular m. m is read throughout, so out must be a separate array.
      out[c][r] = sign * minor3(m, r, c);
    }
}

double determinant4(const double m[4][4]) {
  double det = 0.0;
  // Expands along row 0 with signs + - + -.
  for (int c = 0; c < 4; ++c) det += ((c & 1) ? -1.0 : 1.0) * m[0][c] * minor3(m, 0, c);
  return det;
}

double determinant3(const double m[4][4]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace host::detail
