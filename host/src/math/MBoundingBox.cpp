// MBoundingBox: growing, transforming and testing axis-aligned boxes.
#include <maya/MBoundingBox.h>

#include <algorithm>

// Keeps an axis-aligned box as a lowest and a highest corner plus an empty flag. Growing, by
// point, box or transformed corners, ends in the point version of expand, which keeps the corners
// ordered on each axis, so the tests can compare them directly.
MBoundingBox::MBoundingBox(const MPoint& corner1, const MPoint& corner2) {
  expand(corner1);
  expand(corner2);
}

void MBoundingBox::expand(const MPoint& point) {
  MPoint p(point);
  p.cartesianize();
  p.w = 1.0;
  // The first point becomes both corners, so old corner values never count.
  if (empty_) {
    min_ = max_ = p;
    empty_ = false;
    return;
  }
  min_ = MPoint(std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z));
  max_ = MPoint(std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z));
}

void MBoundingBox::expand(const MBoundingBox& box) {
  if (box.empty_) return;
  expand(box.min_);
  expand(box.max_);
}

void MBoundingBox::transformUsing(const MMatrix& matrix) {
  if (empty_) return;
  MBoundingBox out;
  // Each bit picks one axis: corner 5 is binary 101, giving max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    const MPoint p((corner & 1) ? max_.x : min_.x, (corner & 2) ? max_.y : min_.y,
                   (corner & 4) ? max_.z : min_.z);
    out.expand(p * matrix);
  }
  *this = out;
}

bool MBoundingBox::contains(const MPoint& point) const {
  if (empty_) return false;
  MPoint p(point);
  p.cartesianize();
  return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z &&
         p.z <= max_.z;
}

bool MBoundingBox::intersects(const MBoundingBox& box, double tolerance) const {
  if (empty_ || box.empty_) return false;
  // Touching boxes intersect. With tolerance 0.1, x ranges 0..1 and 1.05..2 also meet, since 0.95
  // <= 1.
  return min_.x - tolerance <= box.max_.x && box.min_.x - tolerance <= max_.x &&
         min_.y - tolerance <= box.max_.y && box.min_.y - tolerance <= max_.y &&
         min_.z - tolerance <= box.max_.z && box.min_.z - tolerance <= max_.z;
}

MPoint MBoundingBox::center() const {
  if (empty_) return MPoint::origin;
  return MPoint((min_.x + max_.x) * 0.5, (min_.y + max_.y) * 0.5, (min_.z + max_.z) * 0.5);
}

std::ostream& operator<<(std::ostream& os, const MBoundingBox& box) {
  if (box.isEmpty()) return os << "[empty]";
  return os << '[' << box.min() << ", " << box.max() << ']';
}
