// MBoundingBox: an axis-aligned box, empty until a point is added.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <ostream>

class MBoundingBox {
 public:
  // An empty box.
  MBoundingBox() = default;
  // The box spanned by two opposite corners, in any order.
  MBoundingBox(const MPoint& corner1, const MPoint& corner2);

  void clear() {
    empty_ = true;
    min_ = max_ = MPoint::origin;
  }
  bool isEmpty() const { return empty_; }

  // Grows the box to hold the point (Cartesian) or the other box.
  void expand(const MPoint& point);
  void expand(const MBoundingBox& box);
  // Replaces the box with the box of its eight corners transformed by the matrix.
  void transformUsing(const MMatrix& matrix);

  // Inside or on the boundary; false for an empty box.
  bool contains(const MPoint& point) const;
  // Overlap, with the boxes grown by the tolerance; false when either is empty.
  bool intersects(const MBoundingBox& box, double tolerance = 0.0) const;

  // Extents along X, Y and Z; 0 for an empty box.
  double width() const { return empty_ ? 0.0 : max_.x - min_.x; }
  double height() const { return empty_ ? 0.0 : max_.y - min_.y; }
  double depth() const { return empty_ ? 0.0 : max_.z - min_.z; }
  // The origin for an empty box.
  MPoint center() const;
  MPoint min() const { return min_; }
  MPoint max() const { return max_; }

 private:
  MPoint min_, max_;
  bool empty_ = true;
};

std::ostream& operator<<(std::ostream& os, const MBoundingBox& box);
