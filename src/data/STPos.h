// STPos: a viewport position in pixels, x then y, origin at the bottom left as the host reports it.
#pragma once

template <class T>
struct STPos {
  T x = 0;
  T y = 0;

  STPos() = default;
  STPos(T px, T py) : x(px), y(py) {}
  bool operator==(const STPos& other) const { return x == other.x && y == other.y; }
  bool operator!=(const STPos& other) const { return !(*this == other); }
};
