// 4×4 matrix kernels shared by the double and float matrix types; all work in double precision.
#pragma once

namespace host::detail {

void setIdentity(double m[4][4]);
void setIdentity(float m[4][4]);
// out = a × b; out may not alias a or b.
void multiply(const double a[4][4], const double b[4][4], double out[4][4]);
// Gauss-Jordan elimination with partial pivoting. Returns false (out unspecified) when the matrix
// is singular relative to the size of its elements.
bool invert(const double m[4][4], double out[4][4]);
void adjoint(const double m[4][4], double out[4][4]);
double determinant4(const double m[4][4]);
// Of the upper-left 3×3.
double determinant3(const double m[4][4]);

template <class A, class B>
void convert(const A in[4][4], B out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = static_cast<B>(in[r][c]);
}

}  // namespace host::detail
