// Building, refitting and traversing the triangle hierarchy.
#include "mesh/RayIndex.h"

#include <algorithm>
#include <cmath>

#include "mesh/Mesh.h"

namespace host {
namespace {

constexpr int kLeafSize = 4;

struct TriangleCorners {
  Vec3d p0, p1, p2;
};

TriangleCorners corners(const Mesh& mesh, int t) {
  const auto v = mesh.topology().triangle(t);
  return {Vec3d(mesh.position(v[0])), Vec3d(mesh.position(v[1])), Vec3d(mesh.position(v[2]))};
}

}  // namespace

RayIndex::RayIndex(const Mesh& mesh) {
  const int nt = mesh.numTriangles();
  std::vector<float> boxes(std::size_t(nt) * 6);
  for (int t = 0; t < nt; ++t) {
    const auto v = mesh.topology().triangle(t);
    float* b = &boxes[std::size_t(t) * 6];
    for (int a = 0; a < 3; ++a) { b[a] = INFINITY; b[3 + a] = -INFINITY; }
    for (int k = 0; k < 3; ++k) {
      const Vec3f p = mesh.position(v[k]);
      const float c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        b[a] = std::fmin(b[a], c[a]);
        b[3 + a] = std::fmax(b[3 + a], c[a]);
      }
    }
    for (int a = 0; a < 3; ++a) {
      if (b[3 + a] >= b[a]) maxTriangleExtent_ = std::max(maxTriangleExtent_, double(b[3 + a] - b[a]));
      coordinateScale_ = std::max({coordinateScale_, std::fabs(double(b[a])), std::fabs(double(b[3 + a]))});
    }
  }
  if (!std::isfinite(coordinateScale_)) coordinateScale_ = 0;
  order_.resize(nt);
  for (int t = 0; t < nt; ++t) order_[t] = t;
  leafOf_.assign(nt, -1);
  nodes_.reserve(std::max(1, 2 * nt / kLeafSize + 1));
  parent_.reserve(nodes_.capacity());
  if (nt > 0) build(0, nt, -1, boxes);
  mark_.assign(nodes_.size(), 0);
}

int RayIndex::build(int begin, int end, int parent, std::vector<float>& boxes) {
  const int id = int(nodes_.size());
  nodes_.push_back({});
  parent_.push_back(parent);
  float cmin[3] = {INFINITY, INFINITY, INFINITY}, cmax[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int i = begin; i < end; ++i) {
    const float* b = &boxes[std::size_t(order_[i]) * 6];
    for (int a = 0; a < 3; ++a) {
      const float c = 0.5f * (b[a] + b[3 + a]);
      cmin[a] = std::fmin(cmin[a], c);
      cmax[a] = std::fmax(cmax[a], c);
    }
  }
  auto boxOf = [&](int i) { return &boxes[std::size_t(order_[i]) * 6]; };
  if (end - begin <= kLeafSize) {
    Node& n = nodes_[id];
    n.first = begin;
    n.count = end - begin;
    for (int a = 0; a < 3; ++a) { n.min[a] = INFINITY; n.max[a] = -INFINITY; }
    for (int i = begin; i < end; ++i) {
      leafOf_[order_[i]] = id;
      const float* b = boxOf(i);
      for (int a = 0; a < 3; ++a) {
        n.min[a] = std::fmin(n.min[a], b[a]);
        n.max[a] = std::fmax(n.max[a], b[3 + a]);
      }
    }
    return id;
  }
  int axis = 0;
  float extent = -1;
  for (int a = 0; a < 3; ++a)
    if (cmax[a] - cmin[a] > extent) { extent = cmax[a] - cmin[a]; axis = a; }
  const int mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                   [&](int x, int y) {
                     const float* bx = &boxes[std::size_t(x) * 6];
                     const float* by = &boxes[std::size_t(y) * 6];
                     const float cx = bx[axis] + bx[3 + axis], cy = by[axis] + by[3 + axis];
                     return cx < cy || (cx == cy && x < y);
                   });
  build(begin, mid, id, boxes);
  const int right = build(mid, end, id, boxes);
  nodes_[id].first = right;
  nodes_[id].count = 0;
  fitInner(id);
  return id;
}

void RayIndex::fitLeaf(Node& n, const Mesh& mesh) const {
  for (int a = 0; a < 3; ++a) { n.min[a] = INFINITY; n.max[a] = -INFINITY; }
  for (int i = n.first; i < n.first + n.count; ++i) {
    const auto v = mesh.topology().triangle(order_[i]);
    for (int k = 0; k < 3; ++k) {
      const Vec3f p = mesh.position(v[k]);
      const float c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        n.min[a] = std::fmin(n.min[a], c[a]);
        n.max[a] = std::fmax(n.max[a], c[a]);
      }
    }
  }
}

void RayIndex::fitInner(int id) {
  Node& n = nodes_[id];
  const Node& l = nodes_[id + 1];
  const Node& r = nodes_[n.first];
  for (int a = 0; a < 3; ++a) {
    n.min[a] = std::fmin(l.min[a], r.min[a]);
    n.max[a] = std::fmax(l.max[a], r.max[a]);
  }
}

void RayIndex::refit(const Mesh& mesh, std::span<const int> moved) {
  const MeshAdjacency& adj = mesh.topology().adjacency();
  std::vector<int> dirty;
  for (const int v : moved) {
    for (int i = adj.vertexCornerOffsets[v]; i < adj.vertexCornerOffsets[v + 1]; ++i) {
      const int f = adj.cornerFace[adj.vertexCorners[i]];
      const int t0 = mesh.topology().firstTriangle(f), n = mesh.faceVertexCount(f) - 2;
      for (int t = t0; t < t0 + n; ++t) {
        const int leaf = leafOf_[t];
        if (mark_[leaf]) continue;
        mark_[leaf] = 1;
        dirty.push_back(leaf);
        // Triangles grow the query padding; a moved triangle may now be larger.
        const auto p = corners(mesh, t);
        for (int a = 0; a < 3; ++a) {
          const double lo = std::fmin(p.p0[a], std::fmin(p.p1[a], p.p2[a]));
          const double hi = std::fmax(p.p0[a], std::fmax(p.p1[a], p.p2[a]));
          if (hi >= lo) maxTriangleExtent_ = std::max(maxTriangleExtent_, hi - lo);
          if (std::isfinite(lo) && std::isfinite(hi))
            coordinateScale_ = std::max({coordinateScale_, std::fabs(lo), std::fabs(hi)});
        }
      }
    }
  }
  // Leaves first, then every ancestor once, children before parents (a child's index is
  // always greater than its parent's).
  const std::size_t leaves = dirty.size();
  for (std::size_t i = 0; i < leaves; ++i) {
    fitLeaf(nodes_[dirty[i]], mesh);
    for (int p = parent_[dirty[i]]; p >= 0 && !mark_[p]; p = parent_[p]) {
      mark_[p] = 1;
      dirty.push_back(p);
    }
  }
  std::sort(dirty.begin() + leaves, dirty.end(), std::greater<>());
  for (std::size_t i = leaves; i < dirty.size(); ++i) fitInner(dirty[i]);
  for (const int n : dirty) mark_[n] = 0;
}

double RayIndex::pad(double tolerance) const {
  // A tolerant hit lies within 2 * tolerance triangle extents of the triangle's box; the rest
  // absorbs rounding between the box test and the triangle test.
  return (2.0 * std::max(0.0, tolerance) + 1e-6) * maxTriangleExtent_ + 1e-9 * coordinateScale_;
}

bool RayIndex::slab(const Node& n, const Ray& r, double pad, double& t0, double& t1) const {
  t0 = -INFINITY;
  t1 = INFINITY;
  for (int a = 0; a < 3; ++a) {
    const double lo = double(n.min[a]) - pad, hi = double(n.max[a]) + pad;
    const double o = r.origin[a], d = r.direction[a];
    if (d == 0.0) {
      if (!(o >= lo && o <= hi)) return false;
      continue;
    }
    double ta = (lo - o) / d, tb = (hi - o) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (!(t0 <= t1)) return false;
  }
  return true;
}

std::optional<RayHit> RayIndex::closestHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) const {
  if (nodes_.empty() || !rayUsable(ray)) return std::nullopt;
  const double padding = pad(q.tolerance);
  RayHit best;
  bool found = false;
  double limit = q.maxParam;  // |t| of the best hit so far, or the maximum parameter
  // Nearest |t| inside the box interval, or a negative value when the box cannot hold a hit.
  auto reach = [&](const Node& n) {
    double t0, t1;
    if (!slab(n, ray, padding, t0, t1)) return -1.0;
    if (!q.bothDirections) {
      if (t1 < 0) return -1.0;
      return std::max(t0, 0.0);
    }
    return (t0 <= 0 && t1 >= 0) ? 0.0 : std::min(std::fabs(t0), std::fabs(t1));
  };
  int stack[128];
  int top = 0;
  if (reach(nodes_[0]) >= 0 && reach(nodes_[0]) <= limit) stack[top++] = 0;
  while (top > 0) {
    const int id = stack[--top];
    const Node& n = nodes_[id];
    if (n.count > 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const int tri = order_[i];
        const auto p = corners(mesh, tri);
        double t, u, v;
        if (!intersectTriangle(ray, p.p0, p.p1, p.p2, q.tolerance, t, u, v) || !paramAccepted(q, t))
          continue;
        const int face = mesh.topology().adjacency().triangleFace[tri];
        if (found && !hitBefore(t, face, tri, best)) continue;
        best = makeHit(mesh, ray, tri, t, u, v);
        found = true;
        limit = std::fabs(t);
      }
      continue;
    }
    const int a = id + 1, b = n.first;
    const double ra = reach(nodes_[a]), rb = reach(nodes_[b]);
    const bool okA = ra >= 0 && ra <= limit, okB = rb >= 0 && rb <= limit;
    // Push the farther child first so the nearer one is searched first.
    if (okA && okB) {
      if (ra <= rb) { stack[top++] = b; stack[top++] = a; }
      else { stack[top++] = a; stack[top++] = b; }
    } else if (okA) {
      stack[top++] = a;
    } else if (okB) {
      stack[top++] = b;
    }
  }
  if (!found) return std::nullopt;
  return best;
}

bool RayIndex::anyHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) const {
  if (nodes_.empty() || !rayUsable(ray)) return false;
  const double padding = pad(q.tolerance);
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    double t0, t1;
    if (!slab(n, ray, padding, t0, t1)) continue;
    if (q.bothDirections ? (t0 > q.maxParam || t1 < -q.maxParam) : (t1 < 0 || t0 > q.maxParam))
      continue;
    if (n.count == 0) {
      stack[top++] = n.first;
      stack[top++] = int(&n - nodes_.data()) + 1;
      continue;
    }
    for (int i = n.first; i < n.first + n.count; ++i) {
      const auto p = corners(mesh, order_[i]);
      double t, u, v;
      if (intersectTriangle(ray, p.p0, p.p1, p.p2, q.tolerance, t, u, v) && paramAccepted(q, t))
        return true;
    }
  }
  return false;
}

std::optional<SurfacePoint> RayIndex::closestPoint(const Mesh& mesh, const Vec3d& p) const {
  if (nodes_.empty() || !std::isfinite(dot(p, p))) return std::nullopt;
  SurfacePoint best;
  auto boxDistance2 = [&](const Node& n) {
    double d2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double lo = n.min[a], hi = n.max[a];
      const double d = p[a] < lo ? lo - p[a] : (p[a] > hi ? p[a] - hi : 0.0);
      d2 += d * d;
    }
    // Shrink slightly so rounding in the triangle routine cannot make a box look too far.
    return d2 * (1.0 - 1e-9);
  };
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int id = stack[--top];
    const Node& n = nodes_[id];
    if (!(boxDistance2(n) <= best.distanceSquared)) continue;
    if (n.count > 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const int tri = order_[i];
        const auto c = corners(mesh, tri);
        double wa, wb;
        const Vec3d q = closestPointOnTriangle(p, c.p0, c.p1, c.p2, wa, wb);
        const Vec3d d = q - p;
        const double d2 = dot(d, d);
        const int face = mesh.topology().adjacency().triangleFace[tri];
        if (!(d2 <= best.distanceSquared) || !pointBefore(d2, face, tri, best)) continue;
        best = {q, d2, face, tri, tri - mesh.topology().firstTriangle(face), wa, wb};
      }
      continue;
    }
    const int a = id + 1, b = n.first;
    if (boxDistance2(nodes_[a]) <= boxDistance2(nodes_[b])) { stack[top++] = b; stack[top++] = a; }
    else { stack[top++] = a; stack[top++] = b; }
  }
  if (best.face < 0) return std::nullopt;
  return best;
}

std::size_t RayIndex::bytes() const {
  return nodes_.size() * (sizeof(Node) + sizeof(std::int32_t) + 1) +
         (order_.size() + leafOf_.size()) * sizeof(std::int32_t);
}

}  // namespace host
