// Ray and closest-point queries on a mesh's fan triangles: the types, the exact per-triangle
// tests and the brute-force references that the ray index must reproduce.
#pragma once

#include <cmath>
#include <optional>

#include "mesh/Vec3.h"

namespace host {

class Mesh;

struct Ray {
  Vec3d origin;
  Vec3d direction;  // need not be unit length; ray parameters are in multiples of it
};

struct RayQuery {
  double maxParam = INFINITY;   // hits with |t| above this are ignored
  bool bothDirections = false;  // also accept hits behind the origin (t < 0)
  // Barycentric slack: a hit counts when every barycentric weight is >= -tolerance.
  double tolerance = 0.0;
};

// A hit on fan triangle `triangle` (global id) of `face`. Weights: point = bary0 * v0 +
// bary1 * v1 + (1 - bary0 - bary1) * v2 of the triangle's vertices.
struct RayHit {
  Vec3d point;
  double param = 0;
  int face = -1;
  int triangle = -1;
  int faceTriangle = -1;  // index of the triangle within its face
  double bary0 = 0, bary1 = 0;
};

// Möller–Trumbore in double, two-sided. On a hit sets t and the weights u, v of p1 and p2.
// Every comparison is written so that NaN input misses.
inline bool intersectTriangle(const Ray& ray, const Vec3d& p0, const Vec3d& p1, const Vec3d& p2,
                              double tolerance, double& t, double& u, double& v) {
  const Vec3d e1 = p1 - p0, e2 = p2 - p0;
  const Vec3d pv = cross(ray.direction, e2);
  const double det = dot(e1, pv);
  if (!(det != 0.0)) return false;
  const double inv = 1.0 / det;
  const Vec3d tv = ray.origin - p0;
  u = dot(tv, pv) * inv;
  if (!(u >= -tolerance && u <= 1.0 + tolerance)) return false;
  const Vec3d qv = cross(tv, e1);
  v = dot(ray.direction, qv) * inv;
  if (!(v >= -tolerance && u + v <= 1.0 + tolerance)) return false;
  t = dot(e2, qv) * inv;
  return std::isfinite(t);
}

// Whether a hit at parameter t is acceptable under q.
inline bool paramAccepted(const RayQuery& q, double t) {
  return (q.bothDirections || t >= 0.0) && std::fabs(t) <= q.maxParam;
}

// Order of hits: nearer |t| first; on exact ties the lower face, then the lower triangle.
inline bool hitBefore(double t, int face, int triangle, const RayHit& best) {
  const double a = std::fabs(t), b = std::fabs(best.param);
  if (a != b) return a < b;
  if (face != best.face) return face < best.face;
  return triangle < best.triangle;
}

// Whether the ray can be intersected at all (finite, non-zero direction).
inline bool rayUsable(const Ray& r) {
  const double l = dot(r.direction, r.direction);
  return l > 0.0 && std::isfinite(l) && std::isfinite(dot(r.origin, r.origin));
}

// The hit record for fan triangle tri of face at parameter t with weights u, v of p1, p2.
RayHit makeHit(const Mesh& mesh, const Ray& ray, int tri, double t, double u, double v);

// The nearest hit over every triangle, tested in triangle id order.
std::optional<RayHit> bruteForceClosestHit(const Mesh& mesh, const Ray& ray, const RayQuery& q);
bool bruteForceAnyHit(const Mesh& mesh, const Ray& ray, const RayQuery& q);

// The closest point on the surface to a query point.
struct SurfacePoint {
  Vec3d point;
  double distanceSquared = INFINITY;
  int face = -1;
  int triangle = -1;
  int faceTriangle = -1;
  double bary0 = 0, bary1 = 0;  // weights of the triangle's v0 and v1, as in RayHit
};

// Closest point of triangle (a, b, c) to p, with the weights of a and b.
Vec3d closestPointOnTriangle(const Vec3d& p, const Vec3d& a, const Vec3d& b, const Vec3d& c,
                             double& wa, double& wb);
// Candidate order for closest points: smaller distance, then lower face, then lower triangle.
inline bool pointBefore(double d2, int face, int triangle, const SurfacePoint& best) {
  if (d2 != best.distanceSquared) return d2 < best.distanceSquared;
  if (face != best.face) return face < best.face;
  return triangle < best.triangle;
}
std::optional<SurfacePoint> bruteForceClosestPoint(const Mesh& mesh, const Vec3d& p);

}  // namespace host
