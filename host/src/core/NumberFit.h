// Conversions of a double to a narrower number type that never leave the type's range: values
// beyond it give its nearest end and not-a-number gives 0, where a plain cast would be undefined.
#pragma once

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

namespace host {

template <class T>
T fitNumber(double value) {
  static_assert(std::is_arithmetic_v<T>);
  if constexpr (std::is_floating_point_v<T>) {
    // Infinities and not-a-number carry over; finite values beyond the type stop at its largest.
    constexpr double largest = double(std::numeric_limits<T>::max());
    if (std::isfinite(value) && std::abs(value) > largest) return T(std::copysign(largest, value));
    return T(value);
  } else {
    if (std::isnan(value)) return T(0);
    constexpr double lowest = double(std::numeric_limits<T>::lowest());
    constexpr double highest = double(std::numeric_limits<T>::max());
    if (value <= lowest) return std::numeric_limits<T>::lowest();
    // The largest value of a 32- or 64-bit type rounds up as a double: compare with >=.
    if (value >= highest) return std::numeric_limits<T>::max();
    return T(value);
  }
}

// Whether a double converts to T without being clamped (the fractional part aside).
template <class T>
bool numberFits(double value) {
  if constexpr (std::is_floating_point_v<T>)
    return !std::isfinite(value) || std::abs(value) <= double(std::numeric_limits<T>::max());
  else
    return !std::isnan(value) && value > double(std::numeric_limits<T>::lowest()) - 1.0 &&
           value < double(std::numeric_limits<T>::max()) + 1.0;
}

// A number as messages show it: up to 15 significant digits, no trailing zeros.
inline std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace host
