// MPlane: plane coefficients with a unit normal and signed distances.
#include <maya/MPlane.h>

#include <cmath>

// Stores a plane as normal and offset so that directedDistance is a dot product plus d_, positive
// on the side the normal points to; this setter divides d by the normal's length too, and stores a
// zero normal undivided.
void MPlane::setPlane(double a, double b, double c, double d) {
  const double len = std::sqrt(a * a + b * b + c * c);
  if (len > 0.0) {
    a /= len;
    b /= len;
    c /= len;
    d /= len;
  }
  a_ = a;
  b_ = b;
  c_ = c;
  d_ = d;
}

void MPlane::setPlane(const MVector& normal, double distance) {
  const MVector n = normal.normal();
  a_ = n.x;
  b_ = n.y;
  c_ = n.z;
  // Stored as given: distance is not divided by the normal's original length.
  d_ = distance;
}

void MPlane::setPlane(const MPoint& point, const MVector& normal) {
  const MVector n = normal.normal();
  // Makes the distance zero at point: (0, 0, 5) with normal (0, 0, 2) gives d_ = -5.
  setPlane(n, -(n * MVector(point)));
}

void MPlane::getPlane(double& a, double& b, double& c, double& d) const {
  a = a_;
  b = b_;
  c = c_;
  d = d_;
}

double MPlane::directedDistance(const MVector& p) const {
  return a_ * p.x + b_ * p.y + c_ * p.z + d_;
}

double MPlane::directedDistance(const MPoint& p) const { return directedDistance(MVector(p)); }
