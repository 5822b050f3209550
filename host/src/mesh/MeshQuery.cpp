// Brute-force ray and closest-point queries, the references the ray index is checked against.
#include "mesh/MeshQuery.h"

#include <algorithm>

#include "mesh/Mesh.h"

namespace host {

// Answers ray and closest-point queries by running through the fan triangles in id order. The ray
// functions pass each triangle through intersectTriangle and paramAccepted; the closest-hit search
// ranks survivors with hitBefore and records them through makeHit, while the any-hit search stops
// at the first. The closest-point search measures each triangle with closestPointOnTriangle and
// ranks the results with pointBefore.
RayHit makeHit(const Mesh& mesh, const Ray& ray, int tri, double t, double u, double v) {
  RayHit h;
  h.param = t;
  h.point = ray.origin + ray.direction * t;
  h.triangle = tri;
  h.face = mesh.topology().adjacency().triangleFace[tri];
  h.faceTriangle = tri - mesh.topology().firstTriangle(h.face);
  // u and v weigh the second and third vertices, so the first takes the remainder; u = 0.25, v =
  // 0.5 gives bary0 = 0.25.
  h.bary0 = 1.0 - u - v;
  h.bary1 = u;
  return h;
}

std::optional<RayHit> bruteForceClosestHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) {
  if (!rayUsable(ray)) return std::nullopt;
  std::optional<RayHit> best;
  const auto& triFace = mesh.topology().adjacency().triangleFace;
  for (int tri = 0; tri < mesh.numTriangles(); ++tri) {
    const auto v = mesh.topology().triangle(tri);
    double t, a, b;
    if (!intersectTriangle(ray, Vec3d(mesh.position(v[0])), Vec3d(mesh.position(v[1])),
                           Vec3d(mesh.position(v[2])), q.tolerance, t, a, b) ||
        !paramAccepted(q, t))
      continue;
    // Ranking uses |t|, so with bothDirections a hit at t = -2 replaces one at t = 3.
    if (best && !hitBefore(t, triFace[tri], tri, *best)) continue;
    best = makeHit(mesh, ray, tri, t, a, b);
  }
  return best;
}

bool bruteForceAnyHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) {
  if (!rayUsable(ray)) return false;
  for (int tri = 0; tri < mesh.numTriangles(); ++tri) {
    const auto v = mesh.topology().triangle(tri);
    double t, a, b;
    if (intersectTriangle(ray, Vec3d(mesh.position(v[0])), Vec3d(mesh.position(v[1])),
                          Vec3d(mesh.position(v[2])), q.tolerance, t, a, b) &&
        paramAccepted(q, t))
      return true;
  }
  return false;
}

namespace {

// Closest point of segment [a, b] to p; w is the weight of a.
Vec3d closestOnSegment(const Vec3d& p, const Vec3d& a, const Vec3d& b, double& w) {
  const Vec3d ab = b - a;
  const double len2 = dot(ab, ab);
  // A segment of zero length would divide by zero, so it yields a with weight 1.
  double s = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  w = 1.0 - s;
  return a + ab * s;
}

}  // namespace

Vec3d closestPointOnTriangle(const Vec3d& p, const Vec3d& a, const Vec3d& b, const Vec3d& c,
                             double& wa, double& wb) {
  const Vec3d ab = b - a, ac = c - a, ap = p - a;
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  // p lies behind a along both edges, so the corner itself is nearest. The tests for b and c work
  // the same way.
  if (d1 <= 0 && d2 <= 0) {
    wa = 1;
    wb = 0;
    return a;
  }
  const Vec3d bp = p - b;
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) {
    wa = 0;
    wb = 1;
    return b;
  }
  const double vc = d1 * d4 - d3 * d2;
  // vc is c's unnormalised weight; zero or less puts p on or beyond edge ab. With a (0,0,0), b
  // (4,0,0), c (0,4,0) and p (1,-2,0), d1 = 4 and d3 = -12, so s = 0.25 and the result is (1,0,0).
  // The strict last test keeps the divisor non-zero.
  if (vc <= 0 && d1 >= 0 && d3 <= 0 && d1 - d3 > 0) {
    const double s = d1 / (d1 - d3);
    wa = 1 - s;
    wb = s;
    return a + ab * s;
  }
  const Vec3d cp = p - c;
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) {
    wa = 0;
    wb = 0;
    return c;
  }
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0 && d2 - d6 > 0) {
    const double s = d2 / (d2 - d6);
    wa = 1 - s;
    wb = 0;
    return a + ac * s;
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0 && (d4 - d3) + (d5 - d6) > 0) {
    const double s = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    wa = 0;
    wb = 1 - s;
    return b + (c - b) * s;
  }
  const double sum = va + vb + vc;
  // The sum is the squared length of cross(ab, ac), so it is positive only when the triangle has
  // area.
  if (sum > 0) {
    const double v = vb / sum, w = vc / sum;
    wa = 1 - v - w;
    wb = v;
    return a + ab * v + ac * w;
  }
  // A triangle without area: the nearest of its three edges.
  double w1, w2, w3;
  const Vec3d q1 = closestOnSegment(p, a, b, w1), q2 = closestOnSegment(p, b, c, w2),
              q3 = closestOnSegment(p, c, a, w3);
  const double e1 = dot(q1 - p, q1 - p), e2 = dot(q2 - p, q2 - p), e3 = dot(q3 - p, q3 - p);
  if (e1 <= e2 && e1 <= e3) {
    wa = w1;
    wb = 1 - w1;
    return q1;
  }
  if (e2 <= e3) {
    wa = 0;
    wb = w2;
    return q2;
  }
  // The third segment runs from c to a, so w3 is c's weight and a gets the rest.
  wa = 1 - w3;
  wb = 0;
  return q3;
}

std::optional<SurfacePoint> bruteForceClosestPoint(const Mesh& mesh, const Vec3d& p) {
  // Also refuses finite points so far out that the squared length overflows.
  if (!std::isfinite(dot(p, p))) return std::nullopt;
  SurfacePoint best;
  const auto& triFace = mesh.topology().adjacency().triangleFace;
  for (int tri = 0; tri < mesh.numTriangles(); ++tri) {
    const auto v = mesh.topology().triangle(tri);
    double wa, wb;
    const Vec3d q =
        closestPointOnTriangle(p, Vec3d(mesh.position(v[0])), Vec3d(mesh.position(v[1])),
                               Vec3d(mesh.position(v[2])), wa, wb);
    const double d2 = dot(q - p, q - p);
    // A NaN distance fails the first comparison, so it never becomes the best.
    if (!(d2 <= best.distanceSquared) || !pointBefore(d2, triFace[tri], tri, best)) continue;
    best = {q, d2, triFace[tri], tri, tri - mesh.topology().firstTriangle(triFace[tri]), wa, wb};
  }
  if (best.face < 0) return std::nullopt;
  return best;
}

}  // namespace host
