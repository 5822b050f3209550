// MColor: a colour of four floats (r, g, b, a), alpha 1 unless given.
#pragma once

#include <maya/MStatus.h>

#include <ostream>

// Holds a colour as four public floats and does plain arithmetic on them. The inline operators
// work on the stored RGB values and never clamp, so results may leave the range 0 to 1. Other
// colour models appear only as arguments to the typed constructor, get and set.
class MColor {
 public:
  enum MColorType { kRGB, kHSV, kCMY, kCMYK };

  MColor() = default;
  MColor(float r, float g, float b = 0.0f, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
  // Reads three floats, so the pointer must reach at least that many; alpha keeps its member
  // default of 1.
  MColor(const float rgb[3]) : r(rgb[0]), g(rgb[1]), b(rgb[2]) {}
  // Components in the given colour model (HSV hue in degrees 0..360); stored as RGB.
  MColor(MColorType type, float c1, float c2, float c3, float alpha = 1.0f);

  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

  float& operator[](unsigned int i);
  float operator[](unsigned int i) const;
  MStatus get(float dest[4]) const;
  // Components in the given colour model.
  bool get(MColorType type, float& c1, float& c2, float& c3) const;
  bool set(MColorType type, float c1, float c2, float c3, float alpha = 1.0f);

  // Component-wise; alpha is combined like the colour channels.
  MColor operator+(const MColor& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Subtracting one opaque colour from another leaves alpha 0, not 1.
  MColor operator-(const MColor& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  MColor operator*(const MColor& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled too: an opaque colour times 0.5 ends with alpha 0.5.
  MColor operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  MColor operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  MColor operator-() const { return {-r, -g, -b, -a}; }
  MColor& operator+=(const MColor& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
  }
  MColor& operator-=(const MColor& o) {
    r -= o.r;
    g -= o.g;
    b -= o.b;
    a -= o.a;
    return *this;
  }
  MColor& operator*=(const MColor& o) {
    r *= o.r;
    g *= o.g;
    b *= o.b;
    a *= o.a;
    return *this;
  }
  MColor& operator*=(float s) {
    r *= s;
    g *= s;
    b *= s;
    a *= s;
    return *this;
  }
  MColor& operator/=(float s) {
    r /= s;
    g /= s;
    b /= s;
    a /= s;
    return *this;
  }

  // Exact float comparison without tolerance; a colour with a NaN component is unequal even to
  // itself.
  bool operator==(const MColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const MColor& o) const { return !(*this == o); }
};

inline MColor operator*(float s, const MColor& c) { return c * s; }

std::ostream& operator<<(std::ostream& os, const MColor& c);
