// MColor: colour components and conversions between RGB, HSV, CMY and CMYK.
#include <maya/MColor.h>

#include <algorithm>
#include <cassert>
#include <cmath>

// Stores a colour as RGB plus alpha and converts on the way in and out, so no other colour model
// is remembered. Hue is in degrees, while the remaining components use a nominal range of 0 to 1
// that is not enforced. CMYK is refused in both directions with false.
MColor::MColor(MColorType type, float c1, float c2, float c3, float alpha) {
  set(type, c1, c2, c3, alpha);
}

float& MColor::operator[](unsigned int i) {
  assert(i < 4);
  return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
}

float MColor::operator[](unsigned int i) const {
  assert(i < 4);
  return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
}

MStatus MColor::get(float dest[4]) const {
  dest[0] = r;
  dest[1] = g;
  dest[2] = b;
  dest[3] = a;
  return MStatus();
}

bool MColor::get(MColorType type, float& c1, float& c2, float& c3) const {
  switch (type) {
    case kRGB:
      c1 = r;
      c2 = g;
      c3 = b;
      return true;
    case kCMY:
      c1 = 1.0f - r;
      c2 = 1.0f - g;
      c3 = 1.0f - b;
      return true;
    case kHSV: {
      const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
      const float delta = mx - mn;
      float h = 0.0f;
      if (delta > 0.0f) {
        if (mx == r)
          h = 60.0f * std::fmod((g - b) / delta, 6.0f);
        else if (mx == g)
          h = 60.0f * ((b - r) / delta + 2.0f);
        else
          h = 60.0f * ((r - g) / delta + 4.0f);
        // Hues just below red come out negative: RGB (1, 0, 0.5) gives -30 and becomes 330.
        if (h < 0.0f) h += 360.0f;
      }
      c1 = h;
      // Black has no maximum to divide by, so its saturation is 0; greys keep hue 0.
      c2 = mx > 0.0f ? delta / mx : 0.0f;
      c3 = mx;
      return true;
    }
    case kCMYK: return false;  // four components: not expressible in three
  }
  return false;
}

bool MColor::set(MColorType type, float c1, float c2, float c3, float alpha) {
  // Alpha is stored before the type is looked at, so it changes even when the call returns false.
  a = alpha;
  switch (type) {
    case kRGB:
      r = c1;
      g = c2;
      b = c3;
      return true;
    case kCMY:
      r = 1.0f - c1;
      g = 1.0f - c2;
      b = 1.0f - c3;
      return true;
    case kHSV: {
      // The double fmod wraps any finite hue into one turn, so -30 acts as 330 and gives 5.5
      // sixths.
      const float h = std::fmod(std::fmod(c1, 360.0f) + 360.0f, 360.0f) / 60.0f;
      const float s = c2, v = c3;
      const float c = v * s;
      // For 5.5 with full saturation and value this is 0.5; the default case then yields RGB (1,
      // 0, 0.5).
      const float xx = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
      // Added to all three components so that the largest equals the value.
      const float m = v - c;
      float rr = 0, gg = 0, bb = 0;
      switch (static_cast<int>(h)) {
        case 0:
          rr = c;
          gg = xx;
          break;
        case 1:
          rr = xx;
          gg = c;
          break;
        case 2:
          gg = c;
          bb = xx;
          break;
        case 3:
          gg = xx;
          bb = c;
          break;
        case 4:
          rr = xx;
          bb = c;
          break;
        default:
          rr = c;
          bb = xx;
          break;
      }
      r = rr + m;
      g = gg + m;
      b = bb + m;
      return true;
    }
    case kCMYK: return false;
  }
  return false;
}

std::ostream& operator<<(std::ostream& os, const MColor& c) {
  return os << '[' << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ']';
}
