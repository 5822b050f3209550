// STRampCurve: the entries of a host curve ramp read once, evaluated as the host evaluates the
// ramp. A dab asks the falloff ramp once per vertex under the brush; reading the entries once
// per dab keeps that lookup a few comparisons instead of a walk over the node's plugs.
#pragma once

#include <maya/MRampAttribute.h>
#include <maya/MStatus.h>

#include <vector>

class STRampCurve {
 public:
  struct Entry {
    int index = 0;
    float position = 0.0f;
    float value = 0.0f;
    int interpolation = MRampAttribute::kLinear;
  };

  // A curve the host could not answer for: every lookup reports no value.
  STRampCurve() = default;
  // The entries as given (any order); the curve answers every lookup.
  explicit STRampCurve(std::vector<Entry> entries);
  // The current entries of a bound ramp; an unbound ramp gives a curve that does not answer.
  static STRampCurve fromRamp(MRampAttribute& ramp);

  // Whether lookups have an answer (the ramp was bound).
  bool answers() const { return answers_; }
  // The ramp's value at `position`; `value` is left as it is when the curve does not answer.
  void valueAt(float position, float& value) const {
    if (!answers_) return;
    const std::size_t n = sorted_.size();
    if (n == 0) {
      value = 0.0f;
    } else if (n == 1 || position <= sorted_.front().position) {
      value = sorted_.front().value;
    } else if (position >= sorted_.back().position) {
      value = sorted_.back().value;
    } else {
      // The span whose left entry is the last one at or before the position (the first span
      // for a position no span holds, such as NaN).
      std::size_t i = 0;
      while (i + 2 < n && position >= sorted_[i + 1].position) ++i;
      value = interpolate(i, position);
    }
  }

 private:
  // The ramp's value in the span from entry i to i + 1, as the host's ramp evaluates it.
  float interpolate(std::size_t i, float position) const {
    const Entry& left = sorted_[i];
    const Entry& right = sorted_[i + 1];
    const double span = static_cast<double>(right.position) - left.position;
    const double u = span > 0.0 ? (position - left.position) / span : 0.0;
    const double v1 = left.value, v2 = right.value;
    switch (left.interpolation) {
      case MRampAttribute::kNone: return left.value;
      case MRampAttribute::kSmooth:
        return static_cast<float>(v1 + (v2 - v1) * u * u * (3.0 - 2.0 * u));
      case MRampAttribute::kSpline: return spline(i, u);
      default: return static_cast<float>(v1 + (v2 - v1) * u);
    }
  }
  float spline(std::size_t i, double u) const;

  std::vector<Entry> sorted_;  // by position, then by index
  bool answers_ = false;
};
