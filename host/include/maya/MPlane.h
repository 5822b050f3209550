// MPlane: the plane a·x + b·y + c·z + d = 0, kept with a unit normal (a, b, c).
#pragma once

#include <maya/MPoint.h>
#include <maya/MVector.h>

class MPlane {
 public:
  // The plane z = 0: normal +Z through the origin.
  MPlane() = default;

  // The plane of the coefficients, scaled so the normal is unit length. A zero normal is kept
  // as given.
  void setPlane(double a, double b, double c, double d);
  // Normal n (made unit length) and the constant d, as in n·x + d = 0; d is not scaled.
  void setPlane(const MVector& normal, double distance);
  // The plane through a point with the given normal.
  void setPlane(const MPoint& point, const MVector& normal);
  void getPlane(double& a, double& b, double& c, double& d) const;

  MVector normal() const { return {a_, b_, c_}; }
  // The constant d.
  double distance() const { return d_; }
  // Signed distance n·p + d: positive on the side the normal points to.
  double directedDistance(const MVector& point) const;
  double directedDistance(const MPoint& point) const;

 private:
  double a_ = 0.0, b_ = 0.0, c_ = 1.0, d_ = 0.0;
};
