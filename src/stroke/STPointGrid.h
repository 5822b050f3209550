// STPointGrid: a uniform grid over world positions, hashed by cell, that answers "which
// vertices may lie in this box" and follows vertices as they move, one vertex at a time. Each
// cell keeps its vertices' positions beside their ids, so a query reads them in one stream.
#pragma once

#include <maya/MPoint.h>

#include <cstdint>
#include <span>
#include <vector>

class STPointGrid {
 public:
  // Cell coordinates run from -kCellLimit to kCellLimit; farther positions share the end cells.
  static constexpr int32_t kCellLimit = (1 << 20) - 1;

  // A filed vertex: its position as last filed (x, y, z as given, `cartesian` when w = 1).
  struct Member {
    double x, y, z;
    int32_t v;
    uint32_t cartesian;
  };

  // Files every position under its cell of side `cellSize` (> 0).
  void build(std::span<const MPoint> positions, double cellSize);
  // Refiles the vertices whose cell differs from the one they are filed under; a different
  // vertex count rebuilds.
  void sync(std::span<const MPoint> positions);
  // Refiles one vertex at its new position (and keeps that position).
  void moved(int v, const MPoint& position);
  // Whether some cell meets both boxes, so that a vertex may be visited by queries of both.
  bool cellsShared(const MPoint& lo1, const MPoint& hi1, const MPoint& lo2,
                   const MPoint& hi2) const;

  // Appends, once each, the buckets whose cells may hold a point within r of c: the cells that
  // meet the box c ± r, less those whose distance from c exceeds r by more than rounding can
  // account for. False (nothing appended) when c or r is not finite or r is negative; a query
  // of the box answers those.
  bool bucketsNearBall(const MPoint& c, double r, std::vector<int32_t>& out) const;
  std::span<const Member> members(int32_t bucket) const {
    return buckets_[std::size_t(bucket)].members;
  }
  std::size_t bucketCount() const { return buckets_.size(); }
  // Whether `position` (Cartesian) files under the cell of `bucket`. Inside the grid's range a
  // coordinate files under cell k exactly when k <= c × inv < k + 1.
  bool filesUnder(int32_t bucket, const MPoint& position) const {
    const Bucket& b = buckets_[std::size_t(bucket)];
    if (!b.inRange) return pack(cellOf(position)) == b.key;
    const double x = position.x * inv_, y = position.y * inv_, z = position.z * inv_;
    return (x >= b.low[0]) & (x < b.low[0] + 1.0) & (y >= b.low[1]) & (y < b.low[1] + 1.0) &
           (z >= b.low[2]) & (z < b.low[2] + 1.0);
  }
  // The member at `slot` of `bucket` moved to `position` (Cartesian) within its cell.
  void movedWithinCell(int32_t bucket, uint32_t slot, const MPoint& position) {
    Member& m = buckets_[std::size_t(bucket)].members[slot];
    m.x = position.x, m.y = position.y, m.z = position.z;
  }
  // How many filed positions are not Cartesian.
  std::size_t nonCartesianCount() const { return nonCartesian_; }

  bool empty() const { return cellOf_.empty(); }
  std::size_t size() const { return cellOf_.size(); }
  double cellSize() const { return cell_; }

  // Calls visit(member) for every vertex filed in a cell that meets the box [lo, hi]; every
  // vertex inside the box is visited once, others may be.
  template <class Visit>
  void query(const MPoint& lo, const MPoint& hi, Visit&& visit) const {
    const Cell a = cellOf(lo), b = cellOf(hi);
    const uint64_t count =
        uint64_t(b.x - a.x + 1) * uint64_t(b.y - a.y + 1) * uint64_t(b.z - a.z + 1);
    if (count > bucketCount_) return queryAllBuckets(a, b, visit);
    for (int32_t z = a.z; z <= b.z; ++z)
      for (int32_t y = a.y; y <= b.y; ++y)
        for (int32_t x = a.x; x <= b.x; ++x) {
          const int32_t bucket = find(pack({x, y, z}));
          if (bucket < 0) continue;
          for (const Member& m : buckets_[std::size_t(bucket)].members) visit(m);
        }
  }

 private:
  struct Cell {
    int32_t x, y, z;
  };
  struct Bucket {
    uint64_t key = 0;
    std::vector<Member> members;
    double low[3] = {};    // the cell's coordinates
    bool inRange = false;  // no coordinate at an end of the range, where positions clamp
  };

  // floor(c × inv), clamped to the grid's range; NaN goes to the lowest cell.
  static int32_t cellCoordinate(double c, double inv) {
    const double f = c * inv;
    if (!(f > -kCellLimit)) return -kCellLimit;
    if (f >= kCellLimit) return kCellLimit;
    const int32_t i = int32_t(f);  // towards zero
    return f < double(i) ? i - 1 : i;
  }
  Cell cellOf(const MPoint& p) const {
    return {cellCoordinate(p.x, inv_), cellCoordinate(p.y, inv_), cellCoordinate(p.z, inv_)};
  }
  static uint64_t pack(Cell c) {
    return (uint64_t(uint32_t(c.x + kCellLimit + 1)) << 42) |
           (uint64_t(uint32_t(c.y + kCellLimit + 1)) << 21) |
           uint64_t(uint32_t(c.z + kCellLimit + 1));
  }
  static Cell unpack(uint64_t key);
  int32_t find(uint64_t key) const;
  int32_t findOrAdd(uint64_t key);
  void growTable();
  void file(int v, uint64_t key, const MPoint& position);
  void unfile(int v);

  template <class Visit>
  void queryAllBuckets(Cell a, Cell b, Visit&& visit) const {
    for (const Bucket& bucket : buckets_) {
      const Cell c = unpack(bucket.key);
      if (c.x < a.x || c.x > b.x || c.y < a.y || c.y > b.y || c.z < a.z || c.z > b.z) continue;
      for (const Member& m : bucket.members) visit(m);
    }
  }

  double cell_ = 1.0, inv_ = 1.0;
  std::vector<uint64_t> cellOf_;   // per vertex: its cell's key
  std::vector<uint32_t> slotOf_;   // per vertex: its place in the bucket's member list
  std::vector<int32_t> bucketOf_;  // per vertex: its bucket
  std::vector<Bucket> buckets_;
  std::vector<int32_t> table_;  // open addressing: bucket index or -1
  uint64_t bucketCount_ = 0;
  std::size_t nonCartesian_ = 0;
};
