// KPVertexIndex: points sorted along a Z-order curve and split where their cell codes first
// differ (a k-d tree on cell boundaries); runs of one cell are split at the median of their widest
// axis. A query starts at the leaf it descends to and widens one ancestor at a time until the
// fences of the subtree searched keep everything else out of reach. Pruning is exact, so every
// point the all-pairs scan could pick (exact ties included) is still compared on the scan's own
// distance.
#include "links/KPVertexIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

namespace {

constexpr std::uint32_t kLeafSize = 32;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kMaxCellBits = 10;  // Z-order cells per axis: at most 1024
constexpr std::size_t kQueriesPerWorker = 16384;
constexpr std::size_t kPrefetchAhead = 16;
constexpr std::size_t kDescentBatch = 8;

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

// A squared distance from which the square root is certainly above `d`. Rounded subtraction,
// squaring, addition and square root are all monotone, so a squared bound at or past this value
// proves that no point behind it can equal or beat `d`. d * d is within half an ulp of d², and
// the factor 1 + 2^-48 lifts it past (d + ulp(d) / 2)², where the square root starts rounding
// above d, with room to spare for the product's own rounding.
double pruneThreshold(double d) {
  if (d == 0.0) return std::numeric_limits<double>::denorm_min();
  if (d > 1e150) return kInfinity;  // d * d could overflow; prune only on infinite bounds
  if (d < 1e-140) return 4e-280;    // d * d could be subnormal; sqrt(4e-280) = 2e-140 > d
  constexpr double kAboveOne = 1.0 + 0x1p-48;
  return d * d * kAboveOne;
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
// finite coordinates come last. Sorted by a radix sort, 11 bits a pass, on codes of up to 30 bits.
std::vector<std::uint32_t> zOrder(const MPointArray& points,
                                  std::vector<std::uint32_t>* sortedCodes = nullptr) {
  double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
  for (unsigned i = 0; i < points.length(); ++i) {
    const Cartesian p = cartesian(points[i]);
    if (!p.finite) continue;
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p.c[a]), hi[a] = std::max(hi[a], p.c[a]);
  }
  // About two cells per point: finer cells would only lengthen the sort.
  const int bits = std::clamp(int(std::bit_width(points.length())) / 3 + 1, 1, kMaxCellBits);
  const double cells = double((1 << bits) - 1);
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
  // The codes' bits and one more, which the non-finite points' all-ones code sets.
  for (int shift = 0; shift < 3 * bits + 1; shift += 11) {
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

}  // namespace

// The scan's starting state: the largest finite distance, id 0, no point yet.
const KPVertexIndex::Best KPVertexIndex::kNoneYet{std::numeric_limits<double>::max(), 0, kInfinity};

KPVertexIndex::KPVertexIndex(const MPointArray& points) {
  std::vector<std::uint32_t> codes;
  const std::vector<std::uint32_t> order = zOrder(points, &codes);
  x_.reserve(order.size()), y_.reserve(order.size()), z_.reserve(order.size());
  id_.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // The points are read out of their order: ask for each one a little before it is needed.
    if (k + kPrefetchAhead < order.size()) __builtin_prefetch(&points[order[k + kPrefetchAhead]]);
    const Cartesian c = cartesian(points[order[k]]);
    if (!c.finite) break;  // the non-finite ones are last
    x_.push_back(c.c[0]);
    y_.push_back(c.c[1]);
    z_.push_back(c.c[2]);
    id_.push_back(order[k]);
  }
  if (id_.empty()) return;
  codes.resize(id_.size());
  nodes_.reserve(2 * (id_.size() / (kLeafSize / 2)) + 1);
  build(0, std::uint32_t(id_.size()), codes, 0);
  // Fences from the root down: each child adds its parent's split on its sibling's side.
  fences_.resize(nodes_.size());
  fences_[0] = {{-kInfinity, -kInfinity, -kInfinity}, {kInfinity, kInfinity, kInfinity}};
  for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    if (!(node.count & kInner)) continue;
    const int a = int(node.count & 3);
    Fence& first = fences_[i + 1];
    Fence& second = fences_[node.second];
    first = second = fences_[i];
    first.hi[a] = std::min(first.hi[a], node.secondMin);
    second.lo[a] = std::max(second.lo[a], node.firstMax);
  }
}

KPVertexIndex::Box KPVertexIndex::boxOf(std::uint32_t begin, std::uint32_t end) const {
  Box box{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
  for (std::uint32_t i = begin; i < end; ++i) {
    const double c[3] = {x_[i], y_[i], z_[i]};
    for (int a = 0; a < 3; ++a)
      box.lo[a] = std::min(box.lo[a], c[a]), box.hi[a] = std::max(box.hi[a], c[a]);
  }
  return box;
}

// Splits where the highest differing code bit changes, so that the children are whole Z-order
// cells apart along that bit's axis. A run inside one cell is split at the median of its widest
// axis, and a run of equal points keeps only its lowest id: the others can never be the answer.
KPVertexIndex::Box KPVertexIndex::build(std::uint32_t begin, std::uint32_t end,
                                        const std::vector<std::uint32_t>& codes,
                                        std::uint32_t parent) {
  const std::uint32_t self = std::uint32_t(nodes_.size());
  nodes_.push_back({0.0, 0.0, begin, end - begin, parent});
  if (end - begin <= kLeafSize) return boxOf(begin, end);

  std::uint32_t split = 0;
  int axis = 0;
  const std::uint32_t differ = codes[begin] ^ codes[end - 1];
  if (differ != 0) {
    const int top = 31 - __builtin_clz(differ);
    const std::uint32_t bit = std::uint32_t(1) << top;
    const std::uint32_t prefix = codes[begin] & ~(bit - 1);
    split = std::uint32_t(
        std::lower_bound(codes.begin() + begin, codes.begin() + end, prefix | bit) - codes.begin());
    axis = top % 3;
  } else {
    const Box box = boxOf(begin, end);
    double widest = -1.0;
    for (int a = 0; a < 3; ++a) {
      if (box.hi[a] - box.lo[a] > widest) widest = box.hi[a] - box.lo[a], axis = a;
    }
    if (widest == 0.0) {
      std::uint32_t lowest = begin;
      for (std::uint32_t i = begin; i < end; ++i)
        if (id_[i] < id_[lowest]) lowest = i;
      std::swap(id_[begin], id_[lowest]);
      nodes_[self].count = 1;
      return box;
    }
    const std::vector<double>& key = axis == 0 ? x_ : axis == 1 ? y_ : z_;
    std::vector<std::uint32_t> perm(end - begin);
    for (std::uint32_t i = 0; i < perm.size(); ++i) perm[i] = begin + i;
    split = begin + (end - begin) / 2;
    std::nth_element(perm.begin(), perm.begin() + (split - begin), perm.end(),
                     [&key](std::uint32_t a, std::uint32_t b) { return key[a] < key[b]; });
    for (std::vector<double>* c : {&x_, &y_, &z_}) {
      std::vector<double> moved(perm.size());
      for (std::uint32_t i = 0; i < perm.size(); ++i) moved[i] = (*c)[perm[i]];
      std::copy(moved.begin(), moved.end(), c->begin() + begin);
    }
    std::vector<std::uint32_t> ids(perm.size());
    for (std::uint32_t i = 0; i < perm.size(); ++i) ids[i] = id_[perm[i]];
    std::copy(ids.begin(), ids.end(), id_.begin() + begin);
  }
  const Box first = build(begin, split, codes, self);
  nodes_[self].second = std::uint32_t(nodes_.size());
  const Box second = build(split, end, codes, self);
  nodes_[self].count = kInner | std::uint32_t(axis);
  nodes_[self].firstMax = first.hi[axis];
  nodes_[self].secondMin = second.lo[axis];
  Box box;
  for (int a = 0; a < 3; ++a)
    box.lo[a] = std::min(first.lo[a], second.lo[a]),
    box.hi[a] = std::max(first.hi[a], second.hi[a]);
  return box;
}

void KPVertexIndex::scanLeaf(const Node& leaf, const double q[3], Best& best) const {
  // All squared distances and their minimum first, two lanes at a time; the lanes compute
  // exactly what the scalar expression does. The scan's answer among these points has the
  // square root of the minimum as its distance, so only ties with it remain to be looked at.
  using Pair = double __attribute__((vector_size(16)));
  const std::uint32_t begin = leaf.second, count = leaf.count;
  const double *xs = x_.data() + begin, *ys = y_.data() + begin, *zs = z_.data() + begin;
  double squared[kLeafSize];
  const Pair q0 = {q[0], q[0]}, q1 = {q[1], q[1]}, q2 = {q[2], q[2]};
  Pair pairMin = {kInfinity, kInfinity};
  std::uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    Pair x, y, z;
    std::memcpy(&x, xs + i, sizeof x);
    std::memcpy(&y, ys + i, sizeof y);
    std::memcpy(&z, zs + i, sizeof z);
    const Pair dx = q0 - x, dy = q1 - y, dz = q2 - z;
    const Pair s = dx * dx + dy * dy + dz * dz;
    std::memcpy(squared + i, &s, sizeof s);
    pairMin = s < pairMin ? s : pairMin;
  }
  double nearest = std::min(pairMin[0], pairMin[1]);
  if (i < count) {
    const double dx = q[0] - xs[i], dy = q[1] - ys[i], dz = q[2] - zs[i];
    squared[i] = dx * dx + dy * dy + dz * dz;
    nearest = std::min(nearest, squared[i]);
  }
  if (!(nearest < best.pruneFrom)) return;
  const double distance = std::sqrt(nearest);
  if (distance > best.distance) return;  // every point here is at least this far
  if (distance < best.distance) best = {distance, ~std::uint32_t{0}, pruneThreshold(distance)};
  // The points at exactly `distance` (the minimum's among them) compete on their ids.
  for (std::uint32_t k = 0; k < count; ++k) {
    if (squared[k] < best.pruneFrom && id_[begin + k] < best.id &&
        std::sqrt(squared[k]) == distance)
      best.id = id_[begin + k];
  }
}

// Depth first, nearer child first. Each pending subtree carries, per axis, a gap that no point in
// it is closer than on that axis; their squares summed in the scan's order never exceed the
// scan's squared distance to any of its points, since rounding is monotone. The gaps stay in
// registers (selected per axis rather than indexed) and the descent has no data-dependent
// branch: which child is nearer is a coin toss at every level.
void KPVertexIndex::searchBelow(std::uint32_t start, int axis, double gap, const double q[3],
                                Best& best) const {
  struct Pending {
    double gap[3];
    double bound;
    std::uint32_t node;
  };
  Pending stack[128];
  int depth = 0;
  double g0 = axis == 0 ? gap : 0.0, g1 = axis == 1 ? gap : 0.0, g2 = axis == 2 ? gap : 0.0;
  if (!(g0 * g0 + g1 * g1 + g2 * g2 < best.pruneFrom)) return;
  std::uint32_t at = start;
  for (;;) {
    for (;;) {
      const Node& node = nodes_[at];
      if (!(node.count & kInner)) {
        scanLeaf(node, q, best);
        break;
      }
      const std::uint32_t a = node.count & 3;
      const double qa = a == 0 ? q[0] : a == 1 ? q[1] : q[2];
      const double beyondFirst = qa - node.firstMax, beforeSecond = node.secondMin - qa;
      const bool firstNearer = beyondFirst <= beforeSecond;
      const double nearGap = std::max(std::min(beyondFirst, beforeSecond), 0.0);
      const double farGap = std::max(std::max(beyondFirst, beforeSecond), 0.0);
      const double f0 = a == 0 ? std::max(g0, farGap) : g0;
      const double f1 = a == 1 ? std::max(g1, farGap) : g1;
      const double f2 = a == 2 ? std::max(g2, farGap) : g2;
      const double farBound = f0 * f0 + f1 * f1 + f2 * f2;
      stack[depth] = {{f0, f1, f2}, farBound, firstNearer ? node.second : at + 1};
      depth += farBound < best.pruneFrom;
      at = firstNearer ? at + 1 : node.second;
      g0 = a == 0 ? std::max(g0, nearGap) : g0;
      g1 = a == 1 ? std::max(g1, nearGap) : g1;
      g2 = a == 2 ? std::max(g2, nearGap) : g2;
      if (!(g0 * g0 + g1 * g1 + g2 * g2 < best.pruneFrom)) break;
    }
    const Pending* next;
    do {
      if (depth == 0) return;
      next = &stack[--depth];
    } while (!(next->bound < best.pruneFrom));
    g0 = next->gap[0], g1 = next->gap[1], g2 = next->gap[2];
    at = next->node;
  }
}

void KPVertexIndex::descend(const std::array<double, 3>* points, std::size_t count,
                            std::uint32_t* leaves) const {
  // Level by level over all the points, so that their independent chains of loads overlap.
  std::fill(leaves, leaves + count, 0u);
  for (bool moving = true; moving;) {
    moving = false;
    for (std::size_t j = 0; j < count; ++j) {
      const Node& node = nodes_[leaves[j]];
      const bool inner = node.count & kInner;
      const double qa = points[j][inner ? node.count & 3 : 0];
      const bool firstNearer = qa - node.firstMax <= node.secondMin - qa;
      const std::uint32_t child = firstNearer ? leaves[j] + 1 : node.second;
      leaves[j] = inner ? child : leaves[j];
      moving |= inner;
    }
  }
}

void KPVertexIndex::searchFrom(std::uint32_t leaf, const double q[3], Best& best) const {
  scanLeaf(nodes_[leaf], q, best);
  for (std::uint32_t node = leaf; node != 0;) {
    // A point outside the node lies beyond one of its fences: the nearest fence bounds it.
    const Fence& f = fences_[node];
    double exit = kInfinity;
    for (int a = 0; a < 3; ++a) exit = std::min(exit, std::min(q[a] - f.lo[a], f.hi[a] - q[a]));
    if (exit > 0.0 && !(exit * exit < best.pruneFrom)) return;
    const std::uint32_t parent = nodes_[node].parent;
    const Node& p = nodes_[parent];
    const int a = int(p.count & 3);
    if (node == parent + 1)
      searchBelow(p.second, a, std::max(p.secondMin - q[a], 0.0), q, best);
    else
      searchBelow(parent + 1, a, std::max(q[a] - p.firstMax, 0.0), q, best);
    node = parent;
  }
}

unsigned KPVertexIndex::nearest(const MPoint& p) const {
  const Cartesian c = cartesian(p);
  if (!c.finite || nodes_.empty()) return 0;
  const std::array<double, 3> q{c.c[0], c.c[1], c.c[2]};
  std::uint32_t leaf = 0;
  descend(&q, 1, &leaf);
  Best best = kNoneYet;
  searchFrom(leaf, q.data(), best);
  return best.id;
}

std::vector<int> KPVertexIndex::nearestAll(const MPointArray& queries, unsigned maxThreads) const {
  std::vector<int> matches(queries.length(), 0);
  if (nodes_.empty()) return matches;

  // Queries in Z order, gathered first so the searches read them in sequence and neighbouring
  // queries reuse the same part of the tree; the non-finite ones, last, are left at 0.
  const std::vector<std::uint32_t> order = zOrder(queries);
  std::vector<std::array<double, 3>> sorted(order.size());
  std::size_t finite = 0;
  for (; finite < order.size(); ++finite) {
    if (finite + kPrefetchAhead < order.size())
      __builtin_prefetch(&queries[order[finite + kPrefetchAhead]]);
    const Cartesian c = cartesian(queries[order[finite]]);
    if (!c.finite) break;
    sorted[finite] = {c.c[0], c.c[1], c.c[2]};
  }
  std::vector<std::uint32_t> found(order.size(), 0);
  auto matchRun = [&](std::size_t begin, std::size_t end) {
    std::uint32_t leaves[kDescentBatch];
    for (std::size_t k = begin; k < end; k += kDescentBatch) {
      const std::size_t n = std::min(kDescentBatch, end - k);
      descend(&sorted[k], n, leaves);
      for (std::size_t j = 0; j < n; ++j) {
        Best best = kNoneYet;
        searchFrom(leaves[j], sorted[k + j].data(), best);
        found[k + j] = best.id;
      }
    }
  };
  // Every answer is exact on its own, so runs of queries on worker threads give the same table.
  const std::size_t workers = std::clamp<std::size_t>(
      finite / kQueriesPerWorker, 1,
      std::min<std::size_t>(maxThreads, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w)
    threads.emplace_back(matchRun, finite * w / workers, finite * (w + 1) / workers);
  matchRun(0, finite / workers);
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < order.size(); ++k) matches[order[k]] = int(found[k]);
  return matches;
}
