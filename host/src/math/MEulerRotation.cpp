// MEulerRotation: angle triples in the six rotation orders, to and from matrices.
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>

#include <cassert>
#include <cmath>

// Converts angle triples in radians to matrices and quaternions, and recovers angles from a
// matrix. Each angle is stored under its axis, while the order says which axis turns first; axesOf
// turns that into indices and a parity that the conversions share. Reordering and multiplication
// go through a matrix and then decompose, so they keep the rotation but may return different
// angles.
const MEulerRotation MEulerRotation::identity;

namespace {

struct Axes {
  int i, j, k;  // applied first, second, third
  bool even;    // (i, j, k) is a cyclic permutation of (0, 1, 2)
};

Axes axesOf(MEulerRotation::RotationOrder order) {
  switch (order) {
    case MEulerRotation::kXYZ: return {0, 1, 2, true};
    case MEulerRotation::kYZX: return {1, 2, 0, true};
    case MEulerRotation::kZXY: return {2, 0, 1, true};
    case MEulerRotation::kXZY: return {0, 2, 1, false};
    case MEulerRotation::kYXZ: return {1, 0, 2, false};
    case MEulerRotation::kZYX: return {2, 1, 0, false};
  }
  return {0, 1, 2, true};
}

// Row-vector rotation matrix about one axis.
MMatrix axisRotation(int axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The two other axes in cyclic order. For axis 1 they are 2 and 0, so the sine lands in [2][0]
  // and its negative in [0][2]. The remaining entries keep the values of a default MMatrix, which
  // must be the identity.
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  MMatrix m;
  m.matrix[a][a] = c;
  m.matrix[a][b] = s;
  m.matrix[b][a] = -s;
  m.matrix[b][b] = c;
  return m;
}

}  // namespace

double& MEulerRotation::operator[](unsigned int i) {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

double MEulerRotation::operator[](unsigned int i) const {
  assert(i < 3);
  return i == 0 ? x : i == 1 ? y : z;
}

MEulerRotation& MEulerRotation::setValue(double nx, double ny, double nz, RotationOrder nOrder) {
  x = nx;
  y = ny;
  z = nz;
  order = nOrder;
  return *this;
}

MMatrix MEulerRotation::asMatrix() const {
  const Axes a = axesOf(order);
  // Row vectors meet the leftmost matrix first, so the factors stand in the order of application.
  return axisRotation(a.i, (*this)[a.i]) * axisRotation(a.j, (*this)[a.j]) *
         axisRotation(a.k, (*this)[a.k]);
}

MQuaternion MEulerRotation::asQuaternion() const {
  const Axes a = axesOf(order);
  const MVector axis[3] = {MVector::xAxis, MVector::yAxis, MVector::zAxis};
  return MQuaternion((*this)[a.i], axis[a.i]) * MQuaternion((*this)[a.j], axis[a.j]) *
         MQuaternion((*this)[a.k], axis[a.k]);
}

MEulerRotation MEulerRotation::reorder(RotationOrder newOrder) const {
  return decompose(asMatrix(), newOrder);
}

MEulerRotation& MEulerRotation::reorderIt(RotationOrder newOrder) {
  return *this = reorder(newOrder);
}

MEulerRotation MEulerRotation::decompose(const MMatrix& src, RotationOrder order) {
  // Work on the column-vector form R = transpose, with unit rows so scale does not leak in.
  double m[3][3];
  for (int r = 0; r < 3; ++r) {
    const double len = MVector(src.matrix[r][0], src.matrix[r][1], src.matrix[r][2]).length();
    // A row of zero length has no direction and is replaced by the identity row, which avoids
    // dividing by zero.
    for (int c = 0; c < 3; ++c) m[r][c] = len > 0.0 ? src.matrix[r][c] / len : (r == c ? 1.0 : 0.0);
  }
  auto R = [&](int r, int c) { return m[c][r]; };
  const Axes a = axesOf(order);
  // Odd orders flip the sign of the sine terms, so one set of formulas serves all six.
  const double e = a.even ? 1.0 : -1.0;
  const int i = a.i, j = a.j, k = a.k;
  double angle[3];
  // The root is never negative, so the middle angle lies within -90 to 90 degrees. A kXYZ rotation
  // of 120 degrees about y alone returns as 60, with x and z at 180 degrees, up to sign.
  const double cosB = std::sqrt(R(i, i) * R(i, i) + R(j, i) * R(j, i));
  angle[j] = std::atan2(-e * R(k, i), cosB);
  if (cosB > 1.0e-12) {
    angle[i] = std::atan2(e * R(k, j), R(k, k));
    angle[k] = std::atan2(e * R(j, i), R(i, i));
  } else {
    // Gimbal lock: only the sum of the first and last angle is defined; put it all in the last.
    angle[i] = 0.0;
    // With the first angle at zero, these two entries hold just the sine and cosine of the last
    // one.
    angle[k] = std::atan2(-e * R(i, j), R(j, j));
  }
  return {angle[0], angle[1], angle[2], order};
}

MEulerRotation MEulerRotation::operator+(const MEulerRotation& o) const {
  return {x + o.x, y + o.y, z + o.z, order};
}

MEulerRotation MEulerRotation::operator-(const MEulerRotation& o) const {
  return {x - o.x, y - o.y, z - o.z, order};
}

MEulerRotation MEulerRotation::operator*(const MEulerRotation& o) const {
  // This rotation is applied first, then o, and the result is expressed in this order.
  return decompose(asMatrix() * o.asMatrix(), order);
}

bool MEulerRotation::isEquivalent(const MEulerRotation& o, double tolerance) const {
  // Compares the stored angles, not the rotations: 0 and a full turn differ, as do equal rotations
  // in different orders.
  return order == o.order && std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance;
}

bool MEulerRotation::isZero(double tolerance) const {
  return std::fabs(x) <= tolerance && std::fabs(y) <= tolerance && std::fabs(z) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const MEulerRotation& e) {
  return os << '[' << e.x << ", " << e.y << ", " << e.z << ']';
}
