// KPVertexIndex: a spatial index over one mesh's vertex positions (points in Z order, a tree of
// bounding boxes over runs of them) that answers nearest-vertex queries exactly as the all-pairs
// scan does: the same double-precision Euclidean distances on the Cartesian points, ties to the
// lowest id, and 0 when no vertex is at a finite distance.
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
  // coherent order so that consecutive searches reuse the same part of the tree; large sets are
  // shared among up to `maxThreads` threads (the answers do not depend on it).
  std::vector<int> nearestAll(const MPointArray& queries, unsigned maxThreads = 4) const;

 private:
  struct Point {
    double x, y, z;
    std::uint32_t id;
  };
  struct Node {
    double lo[3], hi[3];       // bounding box of the node's points
    std::uint32_t begin, end;  // its points: points_[begin, end)
    std::uint32_t firstChild;  // children at firstChild and firstChild + 1; 0 for a leaf
    std::uint32_t parent;      // the root's parent is itself
    // Whether the node holds every point of some Z-order cells: then each point outside it lies
    // beyond the node's box on some axis.
    bool wholeCells;
  };
  struct Best {
    double distance;
    std::uint32_t id;
    std::uint32_t slot;  // where the best point sits in points_, or ~0 for none yet
    double pruneFrom;    // every squared distance >= this has a distance > `distance`
  };
  static const Best kNoneYet;

  void build(std::uint32_t node, const std::vector<std::uint32_t>& codes);
  // Searches the subtree under `node`.
  void searchBelow(std::uint32_t node, const double q[3], Best& best) const;
  // Searches the whole tree, starting with the leaf `leaf` and widening one ancestor at a time.
  void searchAround(std::uint32_t leaf, const double q[3], Best& best) const;
  void scanLeaf(const Node& leaf, const double q[3], Best& best) const;
  void offer(double distance, std::uint32_t slot, Best& best) const;

  std::vector<Point> points_;          // in Z order
  std::vector<Node> nodes_;            // nodes_[0] is the root
  std::vector<std::uint32_t> leafOf_;  // the leaf holding each of points_
};
