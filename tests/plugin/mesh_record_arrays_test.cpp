// The mesh record's per-vertex arrays that defer their work: object positions derived from the
// world ones when read, and the sparse per-dab array that keeps only what was written.
#include <gtest/gtest.h>

#include <maya/MTransformationMatrix.h>

#include <cstring>
#include <random>
#include <vector>

#include "data/STPSMeshData.h"
#include "data/STPSSparseArray.h"
#include "stroke_fixture.h"

namespace {

// Every moved vertex's object position is its world one carried back by the inverse matrix,
// to the bit; every other vertex keeps the object position it was given.
void expectObjectsFollowWorld(const STPSMeshData& r, const std::vector<MPoint>& given,
                              const std::vector<bool>& moved, const char* where) {
  const MPointArray& object = r.points;
  ASSERT_EQ(object.length(), given.size()) << where;
  for (unsigned v = 0; v < object.length(); ++v) {
    const MPoint want = moved[v] ? r.worldPoints[v] * r.inclusiveMatrixInverse : given[v];
    ASSERT_EQ(std::memcmp(&object[v], &want, sizeof(MPoint)), 0) << where << ": vertex " << v;
  }
}

MMatrix turnedScaledMoved() {
  MTransformationMatrix t;
  const double r[3] = {0.3, -0.7, 1.1}, s[3] = {1.5, 0.8, 1.2};
  t.setRotation(r, MTransformationMatrix::kXYZ);
  t.setScale(s, MSpace::kTransform);
  t.setTranslation(MVector(2.0, -1.0, 0.5), MSpace::kTransform);
  return t.asMatrix();
}

// Moves through every kind of mover, snapshots between them (each snapshot of few moves, and
// runs long enough that the moved vertices are all left behind), reads in between, copies.
TEST(RecordObjectPositions, FollowTheWorldPositionsAtEveryRead) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-4.0, 4.0);
  std::vector<MPoint> pts;
  for (int i = 0; i < 200; ++i) pts.emplace_back(u(rng), u(rng), u(rng));
  STPSMeshData r = stroke_test::recordOf(pts, {}, turnedScaledMoved());
  std::vector<bool> moved(pts.size(), false);
  const auto moveSome = [&](int count, int spread) {
    for (int k = 0; k < count; ++k) {
      const unsigned v = unsigned(rng() % unsigned(spread));
      moved[v] = true;
      r.moveVertex(v, r.worldPoints[v] + MVector(u(rng), u(rng), u(rng)));
    }
  };
  struct Step {
    const char* name;
    int moves, spread, snapshots;
    bool readBetween;
  };
  const Step steps[] = {
      {"one move, read", 1, 200, 0, true},
      {"moves over two snapshots, read once", 30, 200, 2, false},
      {"the same few vertices over many snapshots", 10, 20, 40, false},
      {"many snapshots, read after each", 15, 200, 10, true},
  };
  for (const Step& s : steps) {
    for (int k = 0; k <= s.snapshots; ++k) {
      moveSome(s.moves, s.spread);
      if (k < s.snapshots) r.snapshotPrevWorldPoints();
      if (s.readBetween) expectObjectsFollowWorld(r, pts, moved, s.name);
    }
    expectObjectsFollowWorld(r, pts, moved, s.name);
  }
  // Moves logged as threads make them, taken afterwards.
  STPSMeshData::MoveLog log;
  const std::size_t at = r.prevWorldPoints.makeRoom(3);
  for (unsigned v : {5u, 6u, 7u}) {
    r.moveVertex(v, MPoint(v, 1.0, 2.0), at + v - 5, log);
    moved[v] = true;
  }
  r.takeMoves(log);
  expectObjectsFollowWorld(r, pts, moved, "logged moves");
  // A copy made while positions are behind holds them derived, and so does the original.
  moveSome(25, 200);
  const STPSMeshData copy = r;
  expectObjectsFollowWorld(copy, pts, moved, "copy");
  expectObjectsFollowWorld(r, pts, moved, "original after the copy");
}

// A vertex a dab marked keeps its stamp only while its marks stand: after any reset of the
// marks (or an edit of its brush record) the next dab marks it again.
TEST(RecordReachMarks, AreMadeAgainAfterEveryResetOfTheMarks) {
  struct Case {
    const char* name;
    void (*between)(STPSMeshData&);
    bool stampHolds;
  };
  const Case cases[] = {
      {"nothing", [](STPSMeshData&) {}, true},
      {"another vertex moved", [](STPSMeshData& r) { r.moveVertex(1, MPoint(9.0, 9.0, 9.0)); },
       true},
      {"touched reset", [](STPSMeshData& r) { r.touched.reset(); }, false},
      {"touched assigned", [](STPSMeshData& r) { r.touched.assign(r.touched.size()); }, false},
      {"selection reset", [](STPSMeshData& r) { r.vertices.reset(); }, false},
      {"brush record edited", [](STPSMeshData& r) { r.vertices.edit(3).selected = false; }, false},
      {"positions taken anew", [](STPSMeshData& r) { r.convertPointsToWorldSpace(); }, false},
  };
  for (const Case& c : cases) {
    STPSMeshData r = stroke_test::gridRecord(3, 3);
    const uint32_t first = r.reachEpoch();
    r.markReached(3, first);
    r.moveReachedVertex(3, MPoint(0.5, 0.5, 0.5));
    c.between(r);
    const uint32_t next = r.reachEpoch();
    EXPECT_EQ(r.reached(3, next), c.stampHolds) << c.name;
    if (!r.reached(3, next)) r.markReached(3, next);
    EXPECT_TRUE(r.touched[3]) << c.name;
    EXPECT_TRUE(r.vertices[3].selected) << c.name;
    EXPECT_FALSE(r.reached(4, next)) << c.name;
  }
}

// Writes in order, then the reads: the values, the list of written entries, and the reset.
TEST(SparseArray, ReadsTheLastValueWrittenAndListsEachEntryOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> writes;
    std::vector<int32_t> written;  // first-write order
  };
  const Case cases[] = {
      {"nothing written", {}, {}},
      {"distinct entries", {{4, 1.0}, {2, 2.0}, {7, 3.0}}, {4, 2, 7}},
      {"the same entry twice in a row", {{3, 1.0}, {3, 5.0}}, {3}},
      {"an entry written again later",
       {{1, 1.0}, {6, 2.0}, {1, -3.0}, {6, 4.0}, {0, 9.0}},
       {1, 6, 0}},
  };
  for (const Case& c : cases) {
    STPSSparseArray<double> a(0.5);
    a.assign(8);
    std::vector<double> want(8, 0.5);
    for (const auto& [i, value] : c.writes) {
      a.set(std::size_t(i), value);
      want[std::size_t(i)] = value;
    }
    const std::span<const int32_t> written = a.written();
    EXPECT_EQ(std::vector<int32_t>(written.begin(), written.end()), c.written) << c.name;
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(a[i], want[i]) << c.name << ": entry " << i;
    // Written again after a read: the index follows.
    a.set(5, 8.0);
    EXPECT_EQ(a[5], 8.0) << c.name;
    a.reset();
    EXPECT_TRUE(a.written().empty()) << c.name;
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(a[i], 0.5) << c.name << ": entry " << i;
  }
}

TEST(SparseArray, EntriesAppendedFromListsReadAsIfSetInThatOrder) {
  STPSSparseArray<int> a(-1);
  a.assign(6);
  a.set(2, 10);
  const std::vector<int32_t> ids{4, 2, 0};
  const std::vector<int> values{40, 20, 0};
  a.append(ids, values);
  const std::span<const int32_t> written = a.written();
  EXPECT_EQ(std::vector<int32_t>(written.begin(), written.end()), (std::vector<int32_t>{2, 4, 0}));
  EXPECT_EQ(a[2], 20);
  EXPECT_EQ(a[4], 40);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], -1);
  // Lists that start with the last id set, repeat an id in a row or later on: the same entries
  // and values as setting them one by one.
  struct Case {
    std::vector<int32_t> ids;
    std::vector<int> values;
  };
  for (const Case& c : {Case{{3, 3, 1}, {1, 2, 3}}, Case{{1, 5, 5, 5, 2, 1}, {1, 2, 3, 4, 5, 6}},
                        Case{{0, 1, 0, 1}, {7, 8, 9, 10}}, Case{{}, {}}}) {
    STPSSparseArray<int> appended(-1), set(-1);
    appended.assign(6);
    set.assign(6);
    appended.set(3, 30);
    set.set(3, 30);
    appended.append(c.ids, c.values);
    for (std::size_t k = 0; k < c.ids.size(); ++k) set.set(std::size_t(c.ids[k]), c.values[k]);
    const std::span<const int32_t> x = appended.written(), y = set.written();
    EXPECT_EQ(std::vector<int32_t>(x.begin(), x.end()), std::vector<int32_t>(y.begin(), y.end()));
    for (std::size_t v = 0; v < 6; ++v) EXPECT_EQ(appended[v], set[v]) << "entry " << v;
  }
}

// Lists taken over whole read as if set in order, before later writes; a reset forgets them
// unread, and the lists handed back are empty, dab after dab.
TEST(SparseArray, ListsTakenOverReadAsIfSetInOrder) {
  STPSSparseArray<int> a(-1), b(-1);
  a.assign(8);
  b.assign(8);
  std::vector<int32_t> ids;
  std::vector<int> values;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    a.set(1, 10 + round);
    b.set(1, 10 + round);
    for (const std::vector<int32_t>& list : {std::vector<int32_t>{1, 4, 4}, {}, {6, 2}}) {
      ids = list;
      values.assign(list.size(), 0);
      for (std::size_t k = 0; k < list.size(); ++k) values[k] = int(100 * round + 10 * k + 1);
      for (std::size_t k = 0; k < list.size(); ++k) b.set(std::size_t(ids[k]), values[k]);
      a.adopt(ids, values);
      EXPECT_TRUE(ids.empty() || ids == list);  // an empty list is left as it was
      if (!list.empty()) EXPECT_TRUE(ids.empty() && values.empty());
    }
    a.set(2, 7);
    b.set(2, 7);
    const std::span<const int32_t> x = a.written(), y = b.written();
    EXPECT_EQ(std::vector<int32_t>(x.begin(), x.end()), std::vector<int32_t>(y.begin(), y.end()));
    for (std::size_t v = 0; v < 8; ++v) EXPECT_EQ(a[v], b[v]) << "entry " << v;
    // Taken over and reset unread: nothing of them is left.
    ids = {3, 5};
    values = {1, 2};
    a.adopt(ids, values);
    a.reset();
    b.reset();
    for (std::size_t v = 0; v < 8; ++v) EXPECT_EQ(a[v], -1) << "entry " << v;
    EXPECT_TRUE(a.written().empty());
  }
}

}  // namespace
