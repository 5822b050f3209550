// KPVertexIndex: a k-d tree over one mesh's vertex positions that answers nearest-vertex queries
// exactly as the all-pairs scan does: the same double-precision Euclidean distances on the
// Cartesian points, ties to the lowest id, and 0 when no vertex is at a finite distance.
#pragma once

#include <maya/MPoint.h>
#include <maya/MPointArray.h>

#include <array>
#include <cstdint>
#include <vector>

class KPVertexIndex {
 public:
  // Indexes `points` (index = vertex id). Points with a non-finite coordinate are left out: their
  // distance to anything is infinite or undefined, so the scan never picks them.
  explicit KPVertexIndex(const MPointArray& points);

  // The id of the indexed point nearest to `p`.
  unsigned nearest(const MPoint& p) const;

  // nearest() for every point of `queries`, in their order. Queries are visited in a spatially
  // coherent order and each search starts from the previous answer; large sets are shared among
  // up to `maxThreads` threads (the answers do not depend on it).
  std::vector<int> nearestAll(const MPointArray& queries, unsigned maxThreads = 4) const;

 private:
  // A leaf holds points [second, second + count). An inner node's first child follows it; its
  // second child is at `second`. Along the node's axis, every point of the first child is at most
  // `firstMax` and every point of the second at least `secondMin`.
  struct Node {
    double firstMax, secondMin;
    std::uint32_t second;  // inner: the second child; leaf: the first point
    std::uint32_t count;   // leaf: its number of points; inner: kInner | axis
    std::uint32_t parent;  // the root's is itself
  };
  // Every point outside a node lies, on some axis a, at or below lo[a] or at or above hi[a].
  struct Fence {
    double lo[3], hi[3];
  };
  struct Box {
    double lo[3], hi[3];
  };
  struct Best {
    double distance;
    std::uint32_t id;
    double pruneFrom;  // every squared distance >= this has a distance > `distance`
  };
  static const Best kNoneYet;
  static constexpr std::uint32_t kInner = 0x80000000u;

  Box build(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint32_t>& codes,
            std::uint32_t parent);
  Box boxOf(std::uint32_t begin, std::uint32_t end) const;
  // The leaf reached from the root through the nearer child, for `count` points at once.
  void descend(const std::array<double, 3>* points, std::size_t count, std::uint32_t* leaves) const;
  // Searches the whole tree, starting with `leaf` and widening one ancestor at a time until
  // nothing outside the subtree searched can match or beat the best.
  void searchFrom(std::uint32_t leaf, const double q[3], Best& best) const;
  // Searches the subtree under `start`; no point in it is closer than `gap` along `axis`.
  void searchBelow(std::uint32_t start, int axis, double gap, const double q[3], Best& best) const;
  void scanLeaf(const Node& leaf, const double q[3], Best& best) const;

  // The points in leaf order, one array per coordinate, with their vertex ids.
  std::vector<double> x_, y_, z_;
  std::vector<std::uint32_t> id_;
  std::vector<Node> nodes_;    // nodes_[0] is the root, children after their parent
  std::vector<Fence> fences_;  // one per node
};
