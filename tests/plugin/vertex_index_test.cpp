// The k-d tree matcher against the all-pairs scan, on point sets where a pruning or tie slip
// shows: random clouds, grids whose vertices sit exactly between two others, duplicate points,
// homogeneous and non-finite points, and empty sets.
#include <gtest/gtest.h>

#include <maya/MPointArray.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "links/KPPolyCompare.h"
#include "links/KPVertexIndex.h"

namespace {

std::vector<int> scanAll(const MPointArray& queries, const MPointArray& candidates) {
  std::vector<int> out;
  for (unsigned i = 0; i < queries.length(); ++i)
    out.push_back(int(KPPolyCompare::nearestVertex(queries[i], candidates)));
  return out;
}

// `count` points in a cube of side `size`, rounded to float as mesh positions are.
MPointArray cloud(unsigned count, double size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-size / 2, size / 2);
  MPointArray points;
  for (unsigned i = 0; i < count; ++i) points.append(float(u(rng)), float(u(rng)), float(u(rng)));
  return points;
}

// A cols x rows grid in the XZ plane with spacing `step`, moved by (dx, dz).
MPointArray grid(int cols, int rows, double step, double dx = 0, double dz = 0) {
  MPointArray points;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) points.append(c * step + dx, 0.0, r * step + dz);
  return points;
}

MPointArray concat(MPointArray a, const MPointArray& b) {
  for (unsigned i = 0; i < b.length(); ++i) a.append(b[i]);
  return a;
}

MPointArray reversed(const MPointArray& a) {
  MPointArray out;
  for (unsigned i = a.length(); i-- > 0;) out.append(a[i]);
  return out;
}

// An n x n x n lattice with spacing 1, moved by `shift` on every axis.
MPointArray lattice(int n, double shift) {
  MPointArray points;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) points.append(i + shift, j + shift, k + shift);
  return points;
}

// `count` points on the segment from (0, 0, 0) to (1, 2, 3).
MPointArray line(unsigned count) {
  MPointArray points;
  for (unsigned i = 0; i < count; ++i) {
    const double t = double(i) / count;
    points.append(t, 2 * t, 3 * t);
  }
  return points;
}

// Two points repeated alternately, so that each one's lowest id is far from the front.
MPointArray twoPointsRepeated(unsigned count) {
  MPointArray points;
  for (unsigned i = 0; i < count; ++i)
    points.append(i % 2 ? MPoint(0.5, 0.5, 0.5) : MPoint(0.5, 0.5, 0.25));
  return points;
}

TEST(VertexIndexTest, EqualsTheAllPairsScan) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MPointArray odd = cloud(50, 2.0, 5);
  odd.append(1.0, 2.0, 3.0, 2.0);  // homogeneous: (0.5, 1, 1.5)
  odd.append(inf, 0.0, 0.0);
  odd.append(0.0, nan, 0.0);
  odd.append(0.5, 1.0, 1.5);  // the homogeneous point's twin, a later id
  const MPointArray clustered = concat(cloud(300, 0.01, 9), cloud(300, 100.0, 10));
  MPointArray extremes;  // x spans one denormal step, z nearly all doubles
  extremes.append(MPoint(0.0, 0.0, -1.5e308));
  extremes.append(MPoint(5e-324, 1.0, 1.5e308));
  // Far enough apart that every distance between the two sets overflows to infinity.
  const MPointArray farLow(20, MPoint(-1.5e308, -1.5e308, 0.0)), farHigh = cloud(20, 1e300, 19);
  // A dense cluster inside one cell of the spread around it, with repeated points in it, and
  // queries on those points.
  const MPoint repeated(1e-7, 2e-7, 0.0);
  const MPointArray dense = concat(
      concat(concat(cloud(1500, 1e-6, 20), MPointArray(400, repeated)), cloud(500, 1e3, 21)),
      concat(concat(cloud(300, 1e-6, 22), MPointArray(400, repeated)), cloud(300, 1e-6, 22)));
  const MPointArray denseQueries =
      concat(concat(cloud(800, 1e-6, 26), cloud(200, 1e3, 27)), MPointArray(5, repeated));

  struct Case {
    std::string name;
    MPointArray queries, candidates;
  };
  const Case cases[] = {
      {"random clouds", cloud(2000, 10.0, 1), cloud(3000, 10.0, 2)},
      {"enough queries for worker threads", cloud(50000, 10.0, 15), cloud(1500, 10.0, 16)},
      {"queries far outside the candidates", cloud(500, 1000.0, 3), cloud(700, 1.0, 4)},
      {"tight and loose clusters", cloud(1000, 50.0, 11), clustered},
      {"grid shifted half a cell: two-way ties", grid(40, 30, 0.25, 0.125, 0.0),
       grid(41, 31, 0.25)},
      {"grid shifted half a cell both ways: four-way ties", grid(40, 30, 1.0, 0.5, 0.5),
       grid(41, 31, 1.0)},
      {"fine grid on itself", grid(64, 64, 1.0 / 4095), grid(64, 64, 1.0 / 4095)},
      {"duplicate points", cloud(400, 1.0, 6), concat(cloud(300, 1.0, 7), cloud(300, 1.0, 7))},
      {"all candidates on one point", cloud(50, 1.0, 8), MPointArray(100, MPoint(0.1, 0.2, 0.3))},
      {"homogeneous and non-finite points", odd, odd},
      {"non-finite queries", odd, cloud(50, 2.0, 5)},
      {"no candidates", cloud(10, 1.0, 12), MPointArray()},
      {"only non-finite candidates", cloud(10, 1.0, 13), MPointArray(3, MPoint(nan, 0, 0))},
      {"no queries", MPointArray(), cloud(10, 1.0, 14)},
      {"a span too narrow to divide and one too wide to hold", cloud(20, 1.0, 17),
       concat(extremes, cloud(20, 1.0, 18))},
      {"every distance overflows", farLow, farHigh},
      {"lattice and its cell centres: eight-way ties", lattice(11, 0.5), lattice(12, 0.0)},
      {"all candidates on a line", cloud(800, 4.0, 23), line(3000)},
      {"thousands of copies of one point", cloud(200, 1.0, 24),
       MPointArray(5000, MPoint(0.25, 0.5, 0.75))},
      {"two points repeated, ids interleaved", cloud(200, 1.0, 25), twoPointsRepeated(3001)},
      {"dense cluster with repeats inside a wide spread", denseQueries, dense},
      {"grid shifted half a cell, ids reversed", reversed(grid(40, 30, 0.25, 0.125, 0.0)),
       reversed(grid(41, 31, 0.25))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KPVertexIndex index(c.candidates);
    const std::vector<int> expected = scanAll(c.queries, c.candidates);
    EXPECT_EQ(index.nearestAll(c.queries, 1), expected);
    EXPECT_EQ(index.nearestAll(c.queries, 3), expected);
    for (unsigned i = 0; i < c.queries.length(); i += 7)
      ASSERT_EQ(int(index.nearest(c.queries[i])), expected[i]) << "query " << i;
  }
}

// Squared distances 2^54 + 4 and 2^54 differ, yet both square roots round to 2^27: the scan
// sees a tie and keeps the lower id, where comparing squares would pick the other point.
TEST(VertexIndexTest, TiesOnTheRoundedDistanceGoToTheLowerId) {
  const double r = 134217728.0;  // 2^27
  MPointArray candidates;
  candidates.append(r, 2.0, 0.0);  // id 0: squared distance 2^54 + 4
  candidates.append(r, 0.0, 0.0);  // id 1: squared distance 2^54
  for (int i = 0; i < 40; ++i) candidates.append(-1e9 - i, 1e9, 0.0);  // other leaves
  ASSERT_EQ(std::sqrt(r * r + 4.0), std::sqrt(r * r));

  const MPointArray query(1, MPoint(0.0, 0.0, 0.0));
  ASSERT_EQ(scanAll(query, candidates), std::vector<int>{0});
  const KPVertexIndex index(candidates);
  EXPECT_EQ(index.nearestAll(query), std::vector<int>{0});
  EXPECT_EQ(index.nearest(query[0]), 0u);
}

// A squared distance a hair above another's can still round to a larger distance: 1 + 2^-50
// has the square root 1 + 2^-51. Such a point, with a lower id, must lose to the point at
// exactly 1, wherever the two sit in the tree.
TEST(VertexIndexTest, ANearMissWithALowerIdLoses) {
  const double hair = std::ldexp(1.0, -25);  // hair^2 = 2^-50
  ASSERT_GT(std::sqrt(1.0 + hair * hair), 1.0);
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    MPointArray candidates;
    candidates.append(-side, hair, 0.0);  // id 0: the near miss, across the query
    candidates.append(side, 0.0, hair);   // id 1: the near miss, beside the winner
    candidates.append(side, 0.0, 0.0);    // id 2: distance exactly 1
    candidates = concat(candidates, cloud(300, 10.0, 30));
    for (unsigned i = 3; i < candidates.length(); ++i)  // the filler stays beyond distance 1
      if (candidates[i].distanceTo(MPoint()) <= 1.5) candidates[i] = MPoint(5.0, 5.0, 5.0);
    const MPointArray query(1, MPoint(0.0, 0.0, 0.0));
    ASSERT_EQ(scanAll(query, candidates), std::vector<int>{2});
    const KPVertexIndex index(candidates);
    EXPECT_EQ(index.nearestAll(query), std::vector<int>{2});
    EXPECT_EQ(index.nearest(query[0]), 2u);
  }
}

}  // namespace
