// MMeshIsectAccelParams: intersection acceleration settings for MFnMesh's ray queries. The host
// always intersects through its own spatial index, so these settings are accepted and recorded
// but do not change results.
#pragma once

class MMeshIsectAccelParams {
 public:
  enum Kind { kNone, kAutoUniformGrid, kUniformGrid };

  MMeshIsectAccelParams() = default;
  MMeshIsectAccelParams(Kind kind, int xDivisions = 0, int yDivisions = 0, int zDivisions = 0)
      : kind_(kind), divisions_{xDivisions, yDivisions, zDivisions} {}

  Kind kind() const { return kind_; }
  int divisions(int axis) const { return (axis >= 0 && axis < 3) ? divisions_[axis] : 0; }

 private:
  Kind kind_ = kNone;
  int divisions_[3] = {0, 0, 0};
};
