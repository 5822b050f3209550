// MQuaternion: rotations as unit quaternions, composed in row-vector order.
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>

#include <cassert>
#include <cmath>

// Rotations are kept as x, y, z, w, with w the cosine of half the angle. Axis and angle input goes
// through setAxisAngle, matrix input through a row-normalising conversion, and output as a matrix
// or as axis and angle works on a normalised copy. a * b means a first, then b, matching the
// matrix product for row vectors. A zero quaternion has no direction, so normalizeIt and inverse
// give identity for it.
const MQuaternion MQuaternion::identity(0.0, 0.0, 0.0, 1.0);

namespace {

// Any unit vector perpendicular to v (v not zero).
MVector perpendicular(const MVector& v) {
  // Picks x unless v lies within about 26 degrees of that axis line (cosine 0.9), which keeps the
  // cross product well away from zero.
  const MVector other = std::fabs(v.x) < 0.9 * v.length() ? MVector::xAxis : MVector::yAxis;
  return (v ^ other).normal();
}

}  // namespace

MQuaternion::MQuaternion(const MVector& a, const MVector& b) : MQuaternion(a, b, 1.0) {}

// Turns a towards b by factor times the angle between them: x to y with factor 0.5 gives 45
// degrees about z.
MQuaternion::MQuaternion(const MVector& a, const MVector& b, double factor) {
  const double la = a.length(), lb = b.length();
  if (la == 0.0 || lb == 0.0) return;
  MVector axis = a ^ b;
  const double angle = a.angle(b);
  // The cross product has length la * lb * sin(angle), so scaling the limit by la * lb makes this
  // a test of the angle, whatever the vectors' lengths.
  if (axis.length() <= 1.0e-12 * la * lb) {
    if (a * b > 0.0) return;  // same direction
    // Opposite vectors leave the axis undefined, so a perpendicular one serves for the half turn.
    axis = perpendicular(a);
  }
  setAxisAngle(axis, angle * factor);
}

MQuaternion::MQuaternion(double angle, const MVector& axis) { setAxisAngle(axis, angle); }

double& MQuaternion::operator[](unsigned int i) {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

double MQuaternion::operator[](unsigned int i) const {
  assert(i < 4);
  return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

MStatus MQuaternion::get(double q[4]) const {
  q[0] = x;
  q[1] = y;
  q[2] = z;
  q[3] = w;
  return MStatus();
}

MMatrix MQuaternion::asMatrix() const {
  const MQuaternion q = normal();
  const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const double xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
  MMatrix m;
  // Rows are the images of the axes (row-vector convention).
  m.matrix[0][0] = 1.0 - 2.0 * (yy + zz);
  // For 90 degrees about z, zz and zw are 0.5, so row 0 becomes (0, 1, 0): x turns into y.
  m.matrix[0][1] = 2.0 * (xy + zw);
  m.matrix[0][2] = 2.0 * (xz - yw);
  m.matrix[1][0] = 2.0 * (xy - zw);
  m.matrix[1][1] = 1.0 - 2.0 * (xx + zz);
  m.matrix[1][2] = 2.0 * (yz + xw);
  m.matrix[2][0] = 2.0 * (xz + yw);
  m.matrix[2][1] = 2.0 * (yz - xw);
  m.matrix[2][2] = 1.0 - 2.0 * (xx + yy);
  return m;
}

MEulerRotation MQuaternion::asEulerRotation() const {
  return MEulerRotation::decompose(asMatrix(), MEulerRotation::kXYZ);
}

MQuaternion& MQuaternion::operator=(const MMatrix& src) {
  // Normalise the rows so a scaled matrix gives its rotation.
  double m[3][3];
  for (int r = 0; r < 3; ++r) {
    const MVector row(src.matrix[r][0], src.matrix[r][1], src.matrix[r][2]);
    const double len = row.length();
    // A zero row takes the matching identity row to avoid dividing by zero.
    for (int c = 0; c < 3; ++c) m[r][c] = len > 0.0 ? src.matrix[r][c] / len : (r == c ? 1.0 : 0.0);
  }
  const double trace = m[0][0] + m[1][1] + m[2][2];
  // For a unit quaternion trace + 1 is 4w², so s is 1 / (4w). When w is small, the other branches
  // start from the largest diagonal element, which keeps the divisor large: a half turn about x
  // has diagonal 1, -1, -1, giving s = 4, x = 1 and w = 0.
  if (trace > 0.0) {
    const double s = 0.5 / std::sqrt(trace + 1.0);
    w = 0.25 / s;
    x = (m[1][2] - m[2][1]) * s;
    y = (m[2][0] - m[0][2]) * s;
    z = (m[0][1] - m[1][0]) * s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
    w = (m[1][2] - m[2][1]) / s;
    x = 0.25 * s;
    y = (m[1][0] + m[0][1]) / s;
    z = (m[2][0] + m[0][2]) / s;
  } else if (m[1][1] > m[2][2]) {
    const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
    w = (m[2][0] - m[0][2]) / s;
    x = (m[1][0] + m[0][1]) / s;
    y = 0.25 * s;
    z = (m[2][1] + m[1][2]) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
    w = (m[0][1] - m[1][0]) / s;
    x = (m[2][0] + m[0][2]) / s;
    y = (m[2][1] + m[1][2]) / s;
    z = 0.25 * s;
  }
  return normalizeIt();
}

MQuaternion& MQuaternion::operator=(const MEulerRotation& e) { return *this = e.asQuaternion(); }

MQuaternion& MQuaternion::setAxisAngle(const MVector& axis, double angle) {
  const double len = axis.length();
  if (len == 0.0) {
    *this = identity;
    return *this;
  }
  // Dividing by len here lets callers pass an axis that is not of unit length.
  const double s = std::sin(0.5 * angle) / len;
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  w = std::cos(0.5 * angle);
  return *this;
}

bool MQuaternion::getAxisAngle(MVector& axis, double& angle) const {
  const MQuaternion q = normal();
  const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1.0e-15) {
    axis = MVector::xAxis;
    angle = 0.0;
    return false;
  }
  axis = MVector(q.x / s, q.y / s, q.z / s);
  // atan2 stays precise for small angles, and the result lies between 0 and 2π, so q and -q report
  // opposite axes.
  angle = 2.0 * std::atan2(s, q.w);
  return true;
}

MQuaternion& MQuaternion::setToXAxis(double angle) { return setAxisAngle(MVector::xAxis, angle); }
MQuaternion& MQuaternion::setToYAxis(double angle) { return setAxisAngle(MVector::yAxis, angle); }
MQuaternion& MQuaternion::setToZAxis(double angle) { return setAxisAngle(MVector::zAxis, angle); }

MQuaternion MQuaternion::operator*(const MQuaternion& o) const {
  // Hamilton product o ⊗ this: this rotation first, then o, as row-vector matrices compose.
  const MQuaternion& p = o;
  const MQuaternion& q = *this;
  return {p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y),
          p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
          p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x),
          p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
}

MQuaternion& MQuaternion::operator*=(const MQuaternion& o) { return *this = *this * o; }

bool MQuaternion::isEquivalent(const MQuaternion& o, double tolerance) const {
  auto close = [tolerance](const MQuaternion& a, const MQuaternion& b) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
  };
  // q and -q are the same rotation, so either sign matches.
  return close(*this, o) || close(*this, -o);
}

MQuaternion MQuaternion::normal() const {
  MQuaternion q(*this);
  return q.normalizeIt();
}

MQuaternion& MQuaternion::normalizeIt() {
  const double len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len > 0.0) {
    x /= len;
    y /= len;
    z /= len;
    w /= len;
  } else {
    *this = identity;
  }
  return *this;
}

MQuaternion& MQuaternion::conjugateIt() { return *this = conjugate(); }

MQuaternion MQuaternion::inverse() const {
  const double n = x * x + y * y + z * z + w * w;
  if (n == 0.0) return identity;
  // Dividing the conjugate by the squared length also inverts non-unit quaternions: (0, 0, 0, 2)
  // gives (0, 0, 0, 0.5).
  return conjugate().scaleIt(1.0 / n);
}

MQuaternion& MQuaternion::invertIt() { return *this = inverse(); }

MQuaternion slerp(const MQuaternion& a, const MQuaternion& b, double t) {
  MQuaternion end = b;
  double cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Negating one end keeps its rotation but takes the shorter arc.
  if (cosine < 0.0) {
    end = -b;
    cosine = -cosine;
  }
  double wa = 1.0 - t, wb = t;
  // Nearly equal ends would divide by a sine close to zero, so they keep the linear weights, and
  // the final normal restores unit length.
  if (cosine < 0.9999) {
    const double angle = std::acos(cosine);
    const double s = std::sin(angle);
    wa = std::sin((1.0 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  return (a.scaleIt(wa) + end.scaleIt(wb)).normal();
}

std::ostream& operator<<(std::ostream& os, const MQuaternion& q) {
  return os << '[' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ']';
}
