// Building, refitting and traversing the triangle hierarchy.
#include "mesh/RayIndex.h"

#include <algorithm>
#include <cmath>

#include "mesh/Mesh.h"

namespace host {
namespace {

// Sorts a mesh's triangles into a binary tree of bounding boxes and searches it for ray hits and
// nearest points. The constructor gathers triangle boxes and centres, and build splits them
// recursively into nodes stored in preorder, so a left child directly follows its parent. Queries
// walk the tree with a fixed stack, skip boxes that cannot improve the result and read corner
// positions from the mesh passed in. After vertices move, refit must run before the next query; it
// changes boxes but not the tree, so the mesh must keep the triangles it was built with.
constexpr int kLeafSize = 4;
// Below this depth only median splits are made, so no path is longer than this plus log2 of
// the triangle count; the traversal stacks (kStackSize) rely on it.
constexpr int kMaxMiddleSplitDepth = 40;
// Popping an inner node and pushing two children grows a stack by one entry per level. With int
// triangle ids the depth stays near 40 + 31, well below this size.
constexpr int kStackSize = 128;

// fmin / fmax without the library call: a NaN operand yields the other one.
inline float lower(float a, float b) { return (b < a || a != a) ? b : a; }
inline float upper(float a, float b) { return (b > a || a != a) ? b : a; }
// The same for a running bound `bound` that is never NaN (it starts infinite and only takes
// values compared less, or greater): one min or max instruction, no branch to mispredict.
inline float lowerBound(float bound, float b) { return b < bound ? b : bound; }
inline float upperBound(float bound, float b) { return b > bound ? b : bound; }

struct TriangleCorners {
  Vec3d p0, p1, p2;
};

// Widens the float positions to double, so the triangle tests compute in double precision.
TriangleCorners corners(const Mesh& mesh, int t) {
  const auto v = mesh.topology().triangle(t);
  return {Vec3d(mesh.position(v[0])), Vec3d(mesh.position(v[1])), Vec3d(mesh.position(v[2]))};
}

}  // namespace

// Computes the triangle boxes once, then derives from them the split centres, the two magnitudes
// used by pad and the leaf boxes.
RayIndex::RayIndex(const Mesh& mesh) {
  const int nt = mesh.numTriangles();
  std::vector<float> boxes(std::size_t(nt) * 6);
  for (int t = 0; t < nt; ++t) {
    const auto v = mesh.topology().triangle(t);
    float* b = &boxes[std::size_t(t) * 6];
    for (int a = 0; a < 3; ++a) {
      // An inverted box is the neutral start: the first number replaces both bounds, and an axis
      // with only NaN corners stays inverted.
      b[a] = INFINITY;
      b[3 + a] = -INFINITY;
    }
    for (int k = 0; k < 3; ++k) {
      const Vec3f p = mesh.position(v[k]);
      const float c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        b[a] = lower(b[a], c[a]);
        b[3 + a] = upper(b[3 + a], c[a]);
      }
    }
    for (int a = 0; a < 3; ++a) {
      if (b[3 + a] >= b[a])
        maxTriangleExtent_ = std::max(maxTriangleExtent_, double(b[3 + a] - b[a]));
      coordinateScale_ =
          std::max({coordinateScale_, std::fabs(double(b[a])), std::fabs(double(b[3 + a]))});
    }
  }
  // An infinite scale would make the padding infinite as well; at 0 that term simply drops out of
  // pad.
  if (!std::isfinite(coordinateScale_)) coordinateScale_ = 0;
  BuildState st{std::move(boxes), std::vector<BuildItem>(nt)};
  for (int t = 0; t < nt; ++t) {
    const float* b = &st.boxes[std::size_t(t) * 6];
    // NaN coordinates sort as 0 so every comparison stays a strict weak order.
    for (int a = 0; a < 3; ++a) {
      // The average can also overflow to infinity for huge coordinates, and such a centre becomes
      // 0 too. Only the choice of split depends on it, not the boxes.
      const float c = 0.5f * (b[a] + b[3 + a]);
      st.items[t].c[a] = std::isfinite(c) ? c : 0.0f;
    }
    st.items[t].tri = t;
  }
  order_.resize(nt);
  leafOf_.assign(nt, -1);
  // An estimate only: 100 triangles reserve 51 nodes, but leaves may hold fewer than kLeafSize
  // triangles and need more. Growth is harmless because build looks nodes up again by index after
  // recursing.
  nodes_.reserve(std::max(1, 2 * nt / kLeafSize + 1));
  parent_.reserve(nodes_.capacity());
  // An empty mesh leaves nodes_ empty, which the queries check before reading the root.
  if (nt > 0) build(0, nt, -1, 0, st);
  // One flag per node; refit expects them all to be 0 on entry and clears the ones it set.
  mark_.assign(nodes_.size(), 0);
}

// Builds the subtree for items [begin, end) and returns its node index. The node is appended
// before its children, so a child's index is greater than its parent's, which refit relies on.
// Sibling ranges do not overlap, so reordering items in one leaves the other alone.
int RayIndex::build(int begin, int end, int parent, int depth, BuildState& st) {
  const int id = int(nodes_.size());
  nodes_.push_back({});
  parent_.push_back(parent);
  if (end - begin <= kLeafSize) {
    Node& n = nodes_[id];
    n.first = begin;
    n.count = end - begin;
    for (int a = 0; a < 3; ++a) {
      n.min[a] = INFINITY;
      n.max[a] = -INFINITY;
    }
    for (int i = begin; i < end; ++i) {
      const int tri = st.items[i].tri;
      // The item range is final here, so leaf slots use the same positions as the items and
      // n.first can be begin.
      order_[i] = tri;
      leafOf_[tri] = id;
      const float* b = &st.boxes[std::size_t(tri) * 6];
      for (int a = 0; a < 3; ++a) {
        n.min[a] = lower(n.min[a], b[a]);
        n.max[a] = upper(n.max[a], b[3 + a]);
      }
    }
    return id;
  }
  float cmin[3] = {INFINITY, INFINITY, INFINITY}, cmax[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int i = begin; i < end; ++i)
    for (int a = 0; a < 3; ++a) {
      cmin[a] = lower(cmin[a], st.items[i].c[a]);
      cmax[a] = upper(cmax[a], st.items[i].c[a]);
    }
  int axis = 0;
  // Starting below 0 lets axis 0 win even when all the centres coincide.
  float extent = -1;
  for (int a = 0; a < 3; ++a)
    if (cmax[a] - cmin[a] > extent) {
      extent = cmax[a] - cmin[a];
      axis = a;
    }
  // Split at the middle of the widest centroid axis; when that leaves one side empty, or the
  // tree grows deep (skewed input), at the median, which bounds the depth (ties by triangle id
  // keep the build deterministic).
  const float middle = 0.5f * (cmin[axis] + cmax[axis]);
  // Past the depth limit mid stays at begin, which leads straight into the median split below.
  int mid = begin;
  if (depth < kMaxMiddleSplitDepth)
    mid = int(std::partition(st.items.begin() + begin, st.items.begin() + end,
                             [axis, middle](const BuildItem& x) { return x.c[axis] < middle; }) -
              st.items.begin());
  if (mid == begin || mid == end) {
    // Ten items with equal centres all fail the middle test; the median then gives 5 and 5,
    // divided by triangle id.
    mid = begin + (end - begin) / 2;
    std::nth_element(st.items.begin() + begin, st.items.begin() + mid, st.items.begin() + end,
                     [axis](const BuildItem& x, const BuildItem& y) {
                       return x.c[axis] < y.c[axis] || (x.c[axis] == y.c[axis] && x.tri < y.tri);
                     });
  }
  // The left subtree must be built first: its root then lands at id + 1, the only record of where
  // the left child is.
  build(begin, mid, id, depth + 1, st);
  const int right = build(mid, end, id, depth + 1, st);
  // The recursion may have reallocated nodes_, so the node is reached by index and not through a
  // reference kept from before.
  nodes_[id].first = right;
  nodes_[id].count = 0;
  // Needs first to be set already, since fitInner finds the right child through it.
  fitInner(id);
  return id;
}

void RayIndex::fitLeaf(Node& n, const Mesh& mesh, const FanCorners& fans) {
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  float extent = 0;  // the largest box side of a triangle in the leaf
  for (int i = n.first; i < n.first + n.count; ++i) {
    // Fan triangle t of face f: the face's first vertex and the two after its k-th.
    const int t = order_[i], f = fans.triangleFace[t];
    const int base = fans.offsets[f], k = t - (base - 2 * f);
    const Vec3f p0 = mesh.position(fans.ids[base]), p1 = mesh.position(fans.ids[base + k + 1]),
                p2 = mesh.position(fans.ids[base + k + 2]);
    const float c[3][3] = {{p0.x, p1.x, p2.x}, {p0.y, p1.y, p2.y}, {p0.z, p1.z, p2.z}};
    for (int a = 0; a < 3; ++a) {
      float tlo = INFINITY, thi = -INFINITY;
      for (const float x : c[a]) {
        tlo = lowerBound(tlo, x);
        thi = upperBound(thi, x);
      }
      extent = upperBound(extent, thi - tlo);
      lo[a] = lowerBound(lo[a], tlo);
      hi[a] = upperBound(hi[a], thi);
    }
  }
  for (int a = 0; a < 3; ++a) {
    n.min[a] = lo[a];
    n.max[a] = hi[a];
    // The query padding follows the largest triangle and coordinate, which moves may grow.
    if (std::isfinite(lo[a]) && std::isfinite(hi[a]))
      coordinateScale_ =
          std::max({coordinateScale_, std::fabs(double(lo[a])), std::fabs(double(hi[a]))});
  }
  if (extent > maxTriangleExtent_) maxTriangleExtent_ = extent;
}

// Joins the boxes of the two children, which must both be up to date.
void RayIndex::fitInner(int id) {
  Node& n = nodes_[id];
  const Node& l = nodes_[id + 1];
  const Node& r = nodes_[n.first];
  for (int a = 0; a < 3; ++a) {
    n.min[a] = lower(l.min[a], r.min[a]);
    n.max[a] = upper(l.max[a], r.max[a]);
  }
}

void RayIndex::refit(const Mesh& mesh, std::span<const int> moved) {
  ++version_;
  const MeshTopology& topology = mesh.topology();
  const MeshAdjacency& adj = topology.adjacency();
  const auto offsets = topology.faceOffsets();
  const FanCorners fans{offsets.data(), topology.faceVertexIds().data(), adj.triangleFace.data()};
  std::vector<std::int32_t>& leaves = dirty_;
  leaves.clear();
  // Every leaf holding a triangle of a face around a moved vertex is fitted once. An inner node
  // above such leaves counts in mark_ how many of its two children are to be fitted.
  for (const int v : moved)
    for (int i = adj.vertexCornerOffsets[v]; i < adj.vertexCornerOffsets[v + 1]; ++i) {
      const int f = adj.cornerFace[adj.vertexCorners[i]];
      const int t0 = offsets[f] - 2 * f, n = offsets[f + 1] - offsets[f] - 2;
      for (int t = t0; t < t0 + n; ++t) {
        const int leaf = leafOf_[t];
        if (mark_[leaf]) continue;
        mark_[leaf] = 1;
        leaves.push_back(leaf);
        fitLeaf(nodes_[leaf], mesh, fans);
        for (int p = parent_[leaf]; p >= 0 && mark_[p]++ == 0;) p = parent_[p];
      }
    }
  // Each inner node is fitted once both its children are, walking up from every leaf.
  for (const int leaf : leaves) {
    mark_[leaf] = 0;
    for (int p = parent_[leaf]; p >= 0 && --mark_[p] == 0; p = parent_[p]) fitInner(p);
  }
}

// Margin added around boxes in ray queries. With tolerance 0, largest extent 2 and scale 100 it is
// 2e-6 + 1e-7 = 2.1e-6; a negative tolerance counts as 0.
double RayIndex::pad(double tolerance) const {
  // A tolerant hit lies within 2 * tolerance triangle extents of the triangle's box; the rest
  // absorbs rounding between the box test and the triangle test.
  return (2.0 * std::max(0.0, tolerance) + 1e-6) * maxTriangleExtent_ + 1e-9 * coordinateScale_;
}

// Intersects the parameter ranges of the three axes. For a box side from 1 to 3, origin 0 and
// direction 2, the range is 0.5 to 1.5. Parameters are in units of the direction's length, and t0
// and t1 are meaningful only when the result is true.
bool RayIndex::slab(const Node& n, const Ray& r, double pad, double& t0, double& t1) const {
  t0 = -INFINITY;
  t1 = INFINITY;
  for (int a = 0; a < 3; ++a) {
    const double lo = double(n.min[a]) - pad, hi = double(n.max[a]) + pad;
    const double o = r.origin[a], d = r.direction[a];
    // A ray parallel to this axis is either between the planes for all t or for none; dividing
    // could give 0 / 0.
    if (d == 0.0) {
      if (!(o >= lo && o <= hi)) return false;
      continue;
    }
    double ta = (lo - o) / d, tb = (hi - o) / d;
    // A negative direction meets the upper plane first, so the two ends are swapped.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (!(t0 <= t1)) return false;
  }
  return true;
}

// Depth-first search that visits the nearer child first, so that limit drops early and prunes more
// boxes.
std::optional<RayHit> RayIndex::closestHit(const Mesh& mesh, const Ray& ray,
                                           const RayQuery& q) const {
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
    // The line is searched both ways, so distance is measured by |t|: an interval from -5 to -2
    // gives 2, and one containing 0 gives 0.
    return (t0 <= 0 && t1 >= 0) ? 0.0 : std::min(std::fabs(t0), std::fabs(t1));
  };
  int stack[kStackSize];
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
        // A hit with an equal |t| can still get here, and hitBefore decides whether it replaces
        // the current one.
        if (found && !hitBefore(t, face, tri, best)) continue;
        best = makeHit(mesh, ray, tri, t, u, v);
        found = true;
        limit = std::fabs(t);
      }
      continue;
    }
    const int a = id + 1, b = n.first;
    const double ra = reach(nodes_[a]), rb = reach(nodes_[b]);
    // Boxes exactly at the limit are kept, because they may hold an equally near hit that wins the
    // tie.
    const bool okA = ra >= 0 && ra <= limit, okB = rb >= 0 && rb <= limit;
    // Push the farther child first so the nearer one is searched first.
    if (okA && okB) {
      if (ra <= rb) {
        stack[top++] = b;
        stack[top++] = a;
      } else {
        stack[top++] = a;
        stack[top++] = b;
      }
    } else if (okA) {
      stack[top++] = a;
    } else if (okB) {
      stack[top++] = b;
    }
  }
  if (!found) return std::nullopt;
  return best;
}

// Any accepted hit ends the search, so children are not ordered by distance and are tested only
// when popped.
bool RayIndex::anyHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) const {
  if (nodes_.empty() || !rayUsable(ray)) return false;
  const double padding = pad(q.tolerance);
  int stack[kStackSize];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    double t0, t1;
    if (!slab(n, ray, padding, t0, t1)) continue;
    // Skips boxes whose interval misses the accepted range, which is [-maxParam, maxParam] in both
    // directions and [0, maxParam] otherwise. With maxParam 5, an interval from 6 to 9 is skipped.
    if (q.bothDirections ? (t0 > q.maxParam || t1 < -q.maxParam) : (t1 < 0 || t0 > q.maxParam))
      continue;
    if (n.count == 0) {
      stack[top++] = n.first;
      // The stack entry is already gone, so the node's index is recovered from its address; the
      // left child is the next one.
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
  // The squared length is finite only for finite coordinates whose squares do not overflow; other
  // points get no result.
  if (nodes_.empty() || !std::isfinite(dot(p, p))) return std::nullopt;
  SurfacePoint best;
  auto boxDistance2 = [&](const Node& n) {
    double d2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double lo = n.min[a], hi = n.max[a];
      // Distance to the box along one axis, 0 inside its range: for a side from 0 to 2 and p at 5
      // it is 3, adding 9 to d2.
      const double d = p[a] < lo ? lo - p[a] : (p[a] > hi ? p[a] - hi : 0.0);
      d2 += d * d;
    }
    // Shrink slightly so rounding in the triangle routine cannot make a box look too far.
    return d2 * (1.0 - 1e-9);
  };
  int stack[kStackSize];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int id = stack[--top];
    const Node& n = nodes_[id];
    // Tested on popping, since best may have improved after the node was pushed. Equal distances
    // pass so that ties reach pointBefore.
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
        // The fifth value is the triangle's position within its face's fan, counted from 0.
        best = {q, d2, face, tri, tri - mesh.topology().firstTriangle(face), wa, wb};
      }
      continue;
    }
    const int a = id + 1, b = n.first;
    // The nearer child is pushed last and so searched first, which shrinks the best distance
    // sooner.
    if (boxDistance2(nodes_[a]) <= boxDistance2(nodes_[b])) {
      stack[top++] = b;
      stack[top++] = a;
    } else {
      stack[top++] = a;
      stack[top++] = b;
    }
  }
  // The face id is still negative when no triangle was accepted.
  if (best.face < 0) return std::nullopt;
  return best;
}

std::size_t RayIndex::bytes() const {
  // Per node this counts the Node, its parent_ entry and its mark_ byte. Sizes are used, not
  // capacities, so spare reserved memory is left out.
  return nodes_.size() * (sizeof(Node) + sizeof(std::int32_t) + 1) +
         (order_.size() + leafOf_.size()) * sizeof(std::int32_t);
}

}  // namespace host
