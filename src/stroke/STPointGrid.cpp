// Hashed uniform grid of vertex positions.
#include "stroke/STPointGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kCellLimit = STPointGrid::kCellLimit;

// The table index is taken from the low bits of the hash, while x and y sit in the upper bits of
// the key. Mixing folds these down, so cells that differ only in x do not all start probing at the
// same entry.
uint64_t mix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  return k ^ (k >> 33);
}

}  // namespace

// Undoes pack: 21 bits per axis, each stored with kCellLimit + 1 = 1048576 added so that it is not
// negative. Coordinate -1 is stored as 1048575 and comes back as -1.
STPointGrid::Cell STPointGrid::unpack(uint64_t key) {
  const uint64_t m = (1u << 21) - 1;
  return {int32_t((key >> 42) & m) - kCellLimit - 1, int32_t((key >> 21) & m) - kCellLimit - 1,
          int32_t(key & m) - kCellLimit - 1};
}

int32_t STPointGrid::find(uint64_t key) const {
  // Without this test an unfilled table would give a mask of all ones and an index outside the
  // table.
  if (table_.empty()) return -1;
  const std::size_t mask = table_.size() - 1;
  // Linear probing with wrap-around. The loop ends only at a match or a free entry, so it relies
  // on findOrAdd keeping at least half of the table free.
  for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
    const int32_t b = table_[i];
    if (b < 0) return -1;
    if (buckets_[std::size_t(b)].key == key) return b;
  }
}

// Sizes start at 64 and double, staying powers of two so that size - 1 works as a mask. Each
// bucket is entered anew because its probe start depends on that mask; bucket indices do not
// change.
void STPointGrid::growTable() {
  std::size_t size = std::max<std::size_t>(64, table_.size() * 2);
  table_.assign(size, -1);
  const std::size_t mask = size - 1;
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    std::size_t i = mix(buckets_[b].key) & mask;
    while (table_[i] >= 0) i = (i + 1) & mask;
    table_[i] = int32_t(b);
  }
}

int32_t STPointGrid::findOrAdd(uint64_t key) {
  int32_t b = find(key);
  if (b >= 0) return b;
  // Grows before the table would pass half full: 64 entries hold 32 buckets, and the 33rd gives 66
  // > 64 and doubles it to 128.
  if ((buckets_.size() + 1) * 2 > table_.size()) growTable();
  b = int32_t(buckets_.size());
  const Cell c = unpack(key);
  // The end cells also hold clamped positions from beyond the range, so the bounds test in
  // filesUnder would be wrong for them; they are marked to be compared by key.
  const auto inside = [](int32_t k) { return k > -kCellLimit && k < kCellLimit; };
  buckets_.push_back({key,
                      {},
                      {double(c.x), double(c.y), double(c.z)},
                      inside(c.x) && inside(c.y) && inside(c.z)});
  // Buckets that lose their last member stay in place until the next build, so this count includes
  // empty ones and stored bucket indices remain valid.
  bucketCount_ = buckets_.size();
  const std::size_t mask = table_.size() - 1;
  std::size_t i = mix(key) & mask;
  while (table_[i] >= 0) i = (i + 1) & mask;
  table_[i] = b;
  return b;
}

// The vertex must not be filed already: its cell, bucket and slot are overwritten, and an older
// member entry would be left behind.
void STPointGrid::file(int v, uint64_t key, const MPoint& p) {
  const int32_t b = findOrAdd(key);
  std::vector<Member>& members = buckets_[std::size_t(b)].members;
  cellOf_[std::size_t(v)] = key;
  bucketOf_[std::size_t(v)] = b;
  slotOf_[std::size_t(v)] = uint32_t(members.size());
  members.push_back({p.x, p.y, p.z, int32_t(v), p.w == 1.0});
  nonCartesian_ += p.w != 1.0;
}

void STPointGrid::unfile(int v) {
  std::vector<Member>& members = buckets_[std::size_t(bucketOf_[std::size_t(v)])].members;
  const uint32_t slot = slotOf_[std::size_t(v)];
  nonCartesian_ -= members[slot].cartesian == 0;
  // The last member fills the gap, so removal takes constant time but changes the order. Removing
  // 4 from [4, 7, 9] leaves [9, 7], and the slot of 9 becomes 0. If v is itself the last, it is
  // simply popped.
  const Member last = members.back();
  members[slot] = last;
  slotOf_[std::size_t(last.v)] = slot;
  members.pop_back();
}

void STPointGrid::build(std::span<const MPoint> positions, double cellSize) {
  cell_ = cellSize;
  inv_ = 1.0 / cellSize;
  buckets_.clear();
  table_.clear();
  bucketCount_ = 0;
  nonCartesian_ = 0;
  const std::size_t n = positions.size();
  cellOf_.assign(n, 0);
  slotOf_.assign(n, 0);
  bucketOf_.assign(n, -1);
  for (std::size_t v = 0; v < n; ++v) file(int(v), pack(cellOf(positions[v])), positions[v]);
}

void STPointGrid::sync(std::span<const MPoint> positions) {
  if (positions.size() != cellOf_.size()) return build(positions, cell_);
  for (std::size_t v = 0; v < positions.size(); ++v) moved(int(v), positions[v]);
}

void STPointGrid::moved(int v, const MPoint& position) {
  const uint64_t key = pack(cellOf(position));
  if (key == cellOf_[std::size_t(v)]) {
    Member& m = buckets_[std::size_t(bucketOf_[std::size_t(v)])].members[slotOf_[std::size_t(v)]];
    const uint32_t cartesian = position.w == 1.0;
    if (m.x != position.x || m.y != position.y || m.z != position.z || m.cartesian != cartesian) {
      // The subtraction is unsigned: when a point becomes Cartesian, 0 - 1 wraps round, and adding
      // the result lowers the count by one.
      nonCartesian_ += std::size_t(m.cartesian) - std::size_t(cartesian);
      m = {position.x, position.y, position.z, int32_t(v), cartesian};
    }
    return;
  }
  // Removal comes first because it finds the old entry through the bucket and slot that filing
  // overwrites.
  unfile(v);
  file(v, key, position);
}

bool STPointGrid::cellsShared(const MPoint& lo1, const MPoint& hi1, const MPoint& lo2,
                              const MPoint& hi2) const {
  // The boxes are compared by cells, not by extent, so boxes that do not touch may still share
  // one. With side 1, the ranges 0 to 0.2 and 0.8 to 0.9 both lie in cell 0.
  const Cell a1 = cellOf(lo1), b1 = cellOf(hi1), a2 = cellOf(lo2), b2 = cellOf(hi2);
  return a1.x <= b2.x && a2.x <= b1.x && a1.y <= b2.y && a2.y <= b1.y && a1.z <= b2.z &&
         a2.z <= b1.z;
}

namespace {

// The squared distance from c to the cell [i, i + 1] × side on each axis, the cell widened by
// far more than the rounding of the cell coordinates; cells at the clamped ends reach out for
// ever.
double squaredDistanceToCell(const MPoint& c, int32_t x, int32_t y, int32_t z, double side) {
  double sum = 0.0;
  const int32_t cell[3] = {x, y, z};
  const double centre[3] = {c.x, c.y, c.z};
  for (int a = 0; a < 3; ++a) {
    // An end cell has no outer bound on this axis, so the axis adds no distance and cannot rule
    // the cell out.
    if (cell[a] <= -kCellLimit || cell[a] >= kCellLimit) continue;
    const double lo = double(cell[a]) * side, hi = double(cell[a] + 1) * side;
    const double margin = 1e-9 * (std::fabs(lo) + std::fabs(hi) + side);
    double d = 0.0;
    // Only the part of the centre outside the widened cell counts. For side 2, cell 1 spans 2 to
    // 4: a centre at 5 adds about 1, one at 3 adds nothing.
    if (centre[a] < lo - margin)
      d = (lo - margin) - centre[a];
    else if (centre[a] > hi + margin)
      d = centre[a] - (hi + margin);
    sum += d * d;
  }
  return sum;
}

}  // namespace

bool STPointGrid::bucketsNearBall(const MPoint& c, double r, std::vector<int32_t>& out) const {
  // The negated comparison also turns away a NaN radius, which `r < 0.0` would let through.
  if (!(r >= 0.0) || !std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
      !std::isfinite(c.z))
    return false;
  const Cell a = cellOf(MPoint(c.x - r, c.y - r, c.z - r));
  const Cell b = cellOf(MPoint(c.x + r, c.y + r, c.z + r));
  // Held points lie within r (to the last ulp of the squared test); the slack covers the
  // rounding of the distance to the cell.
  const double reach2 = r * r * (1.0 + 1e-6);
  // The box test is needed for the scan over all buckets, which meets cells anywhere in the grid.
  const auto near = [&](Cell k) {
    return k.x >= a.x && k.x <= b.x && k.y >= a.y && k.y <= b.y && k.z >= a.z && k.z <= b.z &&
           !(squaredDistanceToCell(c, k.x, k.y, k.z, cell_) > reach2);
  };
  // Each axis spans at most 2^21 - 1 cells, so the product stays below 2^63 and cannot overflow.
  const uint64_t count =
      uint64_t(b.x - a.x + 1) * uint64_t(b.y - a.y + 1) * uint64_t(b.z - a.z + 1);
  // When the box has more cells than there are buckets, scanning the buckets is less work: 1000
  // cells against 200 buckets means 200 tests. The two paths append in different orders, by bucket
  // index here and by cell below.
  if (count > bucketCount_) {
    for (std::size_t i = 0; i < buckets_.size(); ++i)
      if (!buckets_[i].members.empty() && near(unpack(buckets_[i].key))) out.push_back(int32_t(i));
    return true;
  }
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = a.y; y <= b.y; ++y)
      for (int32_t x = a.x; x <= b.x; ++x) {
        if (!near({x, y, z})) continue;
        const int32_t bucket = find(pack({x, y, z}));
        if (bucket >= 0 && !buckets_[std::size_t(bucket)].members.empty()) out.push_back(bucket);
      }
  return true;
}
