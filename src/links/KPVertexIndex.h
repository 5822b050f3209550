// KPVertexIndex: a k-d tree over one mesh's vertex positions that answers nearest-vertex queries
// exactly as the all-pairs scan does: the same double-precision Euclidean distances on the
// Cartesian points, ties to the lowest id, and 0 when no vertex is at a finite distance.
#pragma once

#include <maya/MPoint.h>
#include <maya/MPointArray.h>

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
  };
  struct Box {
    double lo[3], hi[3];
  };
  struct Best {
    double distance;
    std::uint32_t id;
    std::uint32_t slot;  // where the best point sits in the point arrays, or ~0 for none yet
    double pruneFrom;    // every squared distance >= this has a distance > `distance`
  };
  static const Best kNoneYet;
  static constexpr std::uint32_t kInner = 0x80000000u;

  Box build(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint32_t>& codes);
  Box boxOf(std::uint32_t begin, std::uint32_t end) const;
  void search(const double q[3], Best& best) const;
  void scanLeaf(const Node& leaf, const double q[3], Best& best) const;
  void offer(const double q[3], std::uint32_t slot, Best& best) const;

  // The points in leaf order, one array per coordinate, with their vertex ids.
  std::vector<double> x_, y_, z_;
  std::vector<std::uint32_t> id_;
  std::vector<Node> nodes_;  // nodes_[0] is the root, children after their parent
};
