// MFloatVector: a direction or offset of three floats (row vectors, like MVector).
#pragma once

#include <maya/MStatus.h>

#include <ostream>

// Holds three floats for a direction or offset and does its arithmetic inline. The * operator is
// overloaded by operand: a number scales, a vector gives the dot product and a matrix transforms.
// Having no w, a vector takes only the upper 3×3 of a matrix, so translation leaves it unchanged.
class MVector;
class MFloatPoint;
class MFloatMatrix;

class MFloatVector {
 public:
  MFloatVector() = default;
  MFloatVector(float x, float y, float z = 0.0f) : x(x), y(y), z(z) {}
  MFloatVector(const float f[3]) : x(f[0]), y(f[1]), z(f[2]) {}
  // The explicit casts are required, since brace or member initialisation from double to float
  // loses precision.
  MFloatVector(const double d[3])
      : x(static_cast<float>(d[0])), y(static_cast<float>(d[1])), z(static_cast<float>(d[2])) {}
  // Rounds the components to float.
  MFloatVector(const MVector& v);
  MFloatVector(const MFloatPoint& p);

  float x = 0.0f, y = 0.0f, z = 0.0f;

  float& operator[](unsigned int i);
  float operator[](unsigned int i) const;
  float& operator()(unsigned int i) { return (*this)[i]; }
  float operator()(unsigned int i) const { return (*this)[i]; }
  MStatus get(float f[3]) const;

  MFloatVector operator+(const MFloatVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  MFloatVector operator-(const MFloatVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  MFloatVector operator-() const { return {-x, -y, -z}; }
  MFloatVector& operator+=(const MFloatVector& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  MFloatVector& operator-=(const MFloatVector& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  MFloatVector operator*(float s) const { return {x * s, y * s, z * s}; }
  // A zero divisor is not checked; with IEEE floats the components become infinite or NaN.
  MFloatVector operator/(float s) const { return {x / s, y / s, z / s}; }
  // The factor is taken by value, so v *= v.x scales all three components by the old x, even
  // though x is overwritten first.
  MFloatVector& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  MFloatVector& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Dot product.
  float operator*(const MFloatVector& o) const { return x * o.x + y * o.y + z * o.z; }
  // Cross product.
  MFloatVector operator^(const MFloatVector& o) const {
    // Right-handed and order-dependent: (1, 0, 0) ^ (0, 1, 0) gives (0, 0, 1), and swapping the
    // operands flips the sign.
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  // v × M with the upper 3×3 of the matrix.
  MFloatVector operator*(const MFloatMatrix& m) const;
  MFloatVector& operator*=(const MFloatMatrix& m);

  // Exact comparison, so computed results that differ by rounding are unequal; isEquivalent()
  // takes a tolerance.
  bool operator==(const MFloatVector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const MFloatVector& o) const { return !(*this == o); }
  bool isEquivalent(const MFloatVector& o, float tolerance = 1.0e-5f) const;
  bool isParallel(const MFloatVector& o, float tolerance = 1.0e-5f) const;

  float length() const;
  MFloatVector normal() const;
  // Makes the vector unit length; the zero vector is left as it is.
  MStatus normalize();
  double angle(const MFloatVector& o) const;
  MFloatVector transformAsNormal(const MFloatMatrix& m) const;

  static const MFloatVector zero;
  static const MFloatVector one;
  static const MFloatVector xAxis;
  static const MFloatVector yAxis;
  static const MFloatVector zAxis;
  static const MFloatVector xNegAxis;
  static const MFloatVector yNegAxis;
  static const MFloatVector zNegAxis;
};

// Allows the number on the left, as in 2.0f * v, by forwarding to the member operator.
inline MFloatVector operator*(float s, const MFloatVector& v) { return v * s; }

std::ostream& operator<<(std::ostream& os, const MFloatVector& v);
