// KPVertexIndex: points sorted along a Z-order curve and split where their cell codes first
// differ (a k-d tree on cell boundaries), each node with the bounding box of its points. Pruning is exact, so every point the all-pairs scan could
// pick (exact ties included) is still compared on the scan's own distance.
#include "links/KPVertexIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace {

constexpr std::uint32_t kLeafSize = 8;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
constexpr int kCellBits = 10;  // Z-order cells per axis: 1024
constexpr std::size_t kQueriesPerWorker = 16384;

struct Cartesian {
  double c[3];
  bool finite;
};

// The point the scan measures from: divided by w when w is not 1, as the scan does.
Cartesian cartesian(const MPoint& p) {
  Cartesian out{{p.x, p.y, p.z}, false};
  if (p.w != 1.0) {
    out.c[0] = p.x / p.w;
    out.c[1] = p.y / p.w;
    out.c[2] = p.z / p.w;
  }
  out.finite = std::isfinite(out.c[0]) && std::isfinite(out.c[1]) && std::isfinite(out.c[2]);
  return out;
}

// The smallest squared distance from which the square root is certainly above `d`. Rounded
// subtraction, squaring, addition and square root are all monotone, so a squared bound at or
// past this value proves that no point behind it can equal or beat `d`.
double pruneThreshold(double d) {
  if (d == 0.0) return std::numeric_limits<double>::denorm_min();
  if (d > 1e150) return kInfinity;  // d * d could overflow; prune only on infinite bounds
  if (d < 1e-140) return 4e-280;    // d * d could be subnormal; sqrt(4e-280) = 2e-140 > d
  double s = d * d;  // within an ulp or two of the answer; step up through the doubles above it
  while (!(std::sqrt(s) > d)) s = std::bit_cast<double>(std::bit_cast<std::uint64_t>(s) + 1);
  return s;
}

// Spreads the low 10 bits of v so that two zero bits follow each.
std::uint32_t spreadBits(std::uint32_t v) {
  v &= 0x3ff;
  v = (v | v << 16) & 0x030000ff;
  v = (v | v << 8) & 0x0300f00f;
  v = (v | v << 4) & 0x030c30c3;
  v = (v | v << 2) & 0x09249249;
  return v;
}

// The order that visits `points` along a Z-order curve over their bounding box; points without
// finite coordinates come last. Sorted by a three-pass radix sort on 30-bit codes.
std::vector<std::uint32_t> zOrder(const MPointArray& points,
                                  std::vector<std::uint32_t>* sortedCodes = nullptr) {
  double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
  for (unsigned i = 0; i < points.length(); ++i) {
    const Cartesian p = cartesian(points[i]);
    if (!p.finite) continue;
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p.c[a]), hi[a] = std::max(hi[a], p.c[a]);
  }
  const double cells = double((1 << kCellBits) - 1);
  double scale[3];
  // A span too narrow to divide (or too wide to hold) puts every point in one cell along it.
  for (int a = 0; a < 3; ++a) {
    scale[a] = hi[a] > lo[a] ? cells / (hi[a] - lo[a]) : 0.0;
    if (!std::isfinite(scale[a])) scale[a] = 0.0;
  }

  struct Keyed {
    std::uint32_t code, index;
  };
  std::vector<Keyed> keyed(points.length()), spare(points.length());
  for (std::uint32_t i = 0; i < points.length(); ++i) {
    const Cartesian p = cartesian(points[i]);
    std::uint32_t code = ~std::uint32_t{0};
    if (p.finite) {
      code = 0;
      for (int a = 0; a < 3; ++a) {
        // 0 for a span too wide to hold (its distance from lo is infinite, its scale 0).
        const double cell = (p.c[a] - lo[a]) * scale[a];
        code |= spreadBits(std::uint32_t(cell > 0.0 ? std::min(cell, cells) : 0.0)) << a;
      }
    }
    keyed[i] = {code, i};
  }
  for (int shift = 0; shift < 3 * kCellBits + 2; shift += 11) {
    std::array<std::uint32_t, 2048> start{};
    for (const Keyed& k : keyed) ++start[(k.code >> shift) & 2047];
    std::uint32_t sum = 0;
    for (std::uint32_t& s : start) sum += std::exchange(s, sum);
    for (const Keyed& k : keyed) spare[start[(k.code >> shift) & 2047]++] = k;
    keyed.swap(spare);
  }
  std::vector<std::uint32_t> order(points.length());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
  if (sortedCodes) {
    sortedCodes->resize(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) (*sortedCodes)[i] = keyed[i].code;
  }
  return order;
}

// Squared distance from q to the nearest point of `box`, never above the scan's squared distance
// to any point inside it: each axis gap is at most that point's difference on the axis, and the
// squares are summed in the scan's order.
double boxBound(const double q[3], const double lo[3], const double hi[3]) {
  double gap[3];
  for (int a = 0; a < 3; ++a) gap[a] = std::max(std::max(lo[a] - q[a], q[a] - hi[a]), 0.0);
  return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
}

// A squared distance that no point outside a box is closer than, when each such point lies
// beyond the box on some axis: the smallest gap from q to a face of the box (0 when q is
// outside it). A single axis term never exceeds the scan's sum of three.
double exitBound(const double q[3], const double lo[3], const double hi[3]) {
  double gap = kInfinity;
  for (int a = 0; a < 3; ++a) gap = std::min(gap, std::min(q[a] - lo[a], hi[a] - q[a]));
  return gap > 0.0 ? gap * gap : 0.0;
}

}  // namespace

// The scan's starting state: the largest finite distance, id 0, no point yet.
const KPVertexIndex::Best KPVertexIndex::kNoneYet{std::numeric_limits<double>::max(), 0, kNoSlot,
                                                  kInfinity};

KPVertexIndex::KPVertexIndex(const MPointArray& points) {
  std::vector<std::uint32_t> codes;
  points_.reserve(points.length());
  for (std::uint32_t i : zOrder(points, &codes)) {
    const Cartesian c = cartesian(points[i]);
    if (!c.finite) break;  // the non-finite ones are last
    points_.push_back({c.c[0], c.c[1], c.c[2], i});
  }
  if (points_.empty()) return;
  codes.resize(points_.size());
  leafOf_.resize(points_.size());
  nodes_.reserve(points_.size() / 2 + 1);
  nodes_.push_back({{}, {}, 0, std::uint32_t(points_.size()), 0, 0, true});
  build(0, codes);
}

// Splits where the highest differing code bit changes, so that children are whole Z-order cells;
// a run of one cell is split in the middle.
void KPVertexIndex::build(std::uint32_t node, const std::vector<std::uint32_t>& codes) {
  const std::uint32_t begin = nodes_[node].begin, end = nodes_[node].end;
  if (end - begin <= kLeafSize) {
    Node& leaf = nodes_[node];
    for (int a = 0; a < 3; ++a) leaf.lo[a] = kInfinity, leaf.hi[a] = -kInfinity;
    for (std::uint32_t i = begin; i < end; ++i) {
      const double c[3] = {points_[i].x, points_[i].y, points_[i].z};
      for (int a = 0; a < 3; ++a)
        leaf.lo[a] = std::min(leaf.lo[a], c[a]), leaf.hi[a] = std::max(leaf.hi[a], c[a]);
      leafOf_[i] = node;
    }
    return;
  }
  std::uint32_t split = begin + (end - begin) / 2;
  const std::uint32_t differ = codes[begin] ^ codes[end - 1];
  if (differ != 0) {
    const std::uint32_t bit = std::uint32_t(1) << (31 - __builtin_clz(differ));
    const std::uint32_t prefix = codes[begin] & ~(bit - 1);
    split = std::uint32_t(
        std::lower_bound(codes.begin() + begin, codes.begin() + end, prefix | bit) - codes.begin());
  }
  const std::uint32_t first = std::uint32_t(nodes_.size());
  nodes_.push_back({{}, {}, begin, split, 0, node, differ != 0});
  nodes_.push_back({{}, {}, split, end, 0, node, differ != 0});
  nodes_[node].firstChild = first;
  build(first, codes);
  build(first + 1, codes);
  Node& self = nodes_[node];
  const Node &a = nodes_[first], &b = nodes_[first + 1];
  for (int k = 0; k < 3; ++k)
    self.lo[k] = std::min(a.lo[k], b.lo[k]), self.hi[k] = std::max(a.hi[k], b.hi[k]);
}

void KPVertexIndex::offer(double distance, std::uint32_t slot, Best& best) const {
  const std::uint32_t id = points_[slot].id;
  if (distance < best.distance) {
    best = {distance, id, slot, pruneThreshold(distance)};
  } else if (distance == best.distance && id < best.id) {
    best.id = id;
    best.slot = slot;
  }
}

void KPVertexIndex::scanLeaf(const Node& leaf, const double q[3], Best& best) const {
  for (std::uint32_t i = leaf.begin; i < leaf.end; ++i) {
    const Point& p = points_[i];
    const double dx = q[0] - p.x, dy = q[1] - p.y, dz = q[2] - p.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    if (squared >= best.pruneFrom) continue;
    offer(std::sqrt(squared), i, best);
  }
}

void KPVertexIndex::searchBelow(std::uint32_t start, const double q[3], Best& best) const {
  struct Pending {
    std::uint32_t node;
    double bound;
  };
  Pending stack[128];
  int depth = 0;
  stack[depth++] = {start, boxBound(q, nodes_[start].lo, nodes_[start].hi)};
  while (depth > 0) {
    Pending at = stack[--depth];
    // Down to a leaf through the nearer child; the farther one waits on the stack.
    while (at.bound < best.pruneFrom && nodes_[at.node].firstChild != 0) {
      const std::uint32_t first = nodes_[at.node].firstChild;
      const double b0 = boxBound(q, nodes_[first].lo, nodes_[first].hi);
      const double b1 = boxBound(q, nodes_[first + 1].lo, nodes_[first + 1].hi);
      const bool firstNearer = b0 <= b1;
      const Pending far{firstNearer ? first + 1 : first, firstNearer ? b1 : b0};
      if (far.bound < best.pruneFrom) stack[depth++] = far;
      at = {firstNearer ? first : first + 1, firstNearer ? b0 : b1};
    }
    if (at.bound < best.pruneFrom && nodes_[at.node].firstChild == 0)
      scanLeaf(nodes_[at.node], q, best);
  }
}

void KPVertexIndex::searchAround(std::uint32_t leaf, const double q[3], Best& best) const {
  scanLeaf(nodes_[leaf], q, best);
  for (std::uint32_t node = leaf; node != 0; node = nodes_[node].parent) {
    const Node& inside = nodes_[node];
    if (inside.wholeCells && exitBound(q, inside.lo, inside.hi) >= best.pruneFrom) return;
    const std::uint32_t first = nodes_[nodes_[node].parent].firstChild;
    const std::uint32_t sibling = node == first ? first + 1 : first;
    if (boxBound(q, nodes_[sibling].lo, nodes_[sibling].hi) < best.pruneFrom)
      searchBelow(sibling, q, best);
  }
}

unsigned KPVertexIndex::nearest(const MPoint& p) const {
  const Cartesian q = cartesian(p);
  if (!q.finite || points_.empty()) return 0;
  Best best = kNoneYet;
  searchBelow(0, q.c, best);
  return best.id;
}

std::vector<int> KPVertexIndex::nearestAll(const MPointArray& queries, unsigned maxThreads) const {
  std::vector<int> matches(queries.length(), 0);
  if (points_.empty()) return matches;

  // Queries in Z order, gathered first so the searches read them in sequence. Each search starts
  // at the leaf of the previous answer, which is usually close, and widens from there to the
  // whole tree: the leaf and the sibling of each of its ancestors cover every point once.
  const std::vector<std::uint32_t> order = zOrder(queries);
  std::vector<Cartesian> sorted(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = cartesian(queries[order[k]]);
  std::vector<std::uint32_t> found(order.size(), 0);
  auto matchRun = [&](std::size_t begin, std::size_t end) {
    std::uint32_t previous = kNoSlot;
    for (std::size_t k = begin; k < end && sorted[k].finite; ++k) {
      const double* q = sorted[k].c;
      Best best = kNoneYet;
      if (previous == kNoSlot)
        searchBelow(0, q, best);
      else
        searchAround(leafOf_[previous], q, best);
      found[k] = best.id;
      previous = best.slot;
    }
  };
  // Every answer is exact on its own, so runs of queries on worker threads give the same table.
  const std::size_t workers = std::clamp<std::size_t>(
      order.size() / kQueriesPerWorker, 1,
      std::min<std::size_t>(maxThreads, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w)
    threads.emplace_back(matchRun, order.size() * w / workers, order.size() * (w + 1) / workers);
  matchRun(0, order.size() / workers);
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < order.size(); ++k) matches[order[k]] = int(found[k]);
  return matches;
}
