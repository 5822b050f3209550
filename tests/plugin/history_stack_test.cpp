// Mesh history on a real mesh: the worked undo/redo sequence, the host's undo length and
// infinity, new strokes after undo, and mask snapshots that share unchanged storage.
#include <gtest/gtest.h>

#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/STMeshHistoryStack.h"
#include "data/STPSMeshData.h"
#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"

namespace {

using kelpra_test::KelpraFixture;

// What the mesh shows: 0 before stroke 1, k after stroke k. Stroke k lifts vertex 0 to y = k
// and paints vertex 1's mask weight to 1 - k / 10.
class HistoryTest : public KelpraFixture {
 protected:
  MDagPath path;
  STPSMeshData record;

  void SetUp() override {
    path = makeGrid(2, 2);
    record.dagPath = path;
    ASSERT_TRUE(STPSMeshStack::gatherMeshInfo(record));
  }

  void stroke(int k) {
    record.storeMeshHistory();
    record.moveVertex(0, MPoint(0.0, double(k), 0.0));  // the grid has no transform
    record.maskWeights[1] = 1.0 - k / 10.0;
    record.maskBits[1] = true;
    record.refreshSurface();
  }

  int shown() {
    MPoint p;
    MFnMesh(path).getPoint(0, p);
    return int(p.y);
  }

  void expectShows(int state, const std::string& where) {
    EXPECT_EQ(shown(), state) << where;
    EXPECT_EQ(record.points[0].y, double(state)) << where << ": the record follows the mesh";
    EXPECT_DOUBLE_EQ(record.maskWeights[1], 1.0 - state / 10.0) << where << ": the mask follows";
    EXPECT_EQ(bool(record.maskBits[1]), state != 0) << where;
  }
};

enum class Event { Stroke1, Stroke2, Stroke3, Undo, Redo };

struct Step {
  Event event;
  std::size_t snapshots;
  int index;
  int lastStep;
  int shows;
  bool ok;
};

TEST_F(HistoryTest, TheWorkedSequenceOfStrokesUndoAndRedo) {
  const std::vector<Step> main = {
      {Event::Stroke1, 1, 0, 0, 1, true},
      {Event::Stroke2, 2, 1, 0, 2, true},
      {Event::Undo, 3, 0, 1, 1, true},  // the state after stroke 2 is kept first
      {Event::Undo, 3, -1, 1, 0, true},
      {Event::Undo, 3, -1, 1, 0, false},  // nothing before the first snapshot
      {Event::Redo, 3, 1, 2, 1, true},    // after undoing everything: the state after stroke 1
      {Event::Redo, 3, 2, 2, 2, true},
      {Event::Redo, 3, 2, 2, 2, true},  // at the newest snapshot: restored again
      {Event::Undo, 3, 0, 1, 1, true},  // an undo after a redo goes back one stroke
      {Event::Undo, 3, -1, 1, 0, true},
      {Event::Redo, 3, 1, 2, 1, true},  // and the steps still pair up with the host's queue
      {Event::Undo, 3, -1, 1, 0, true},
  };
  const std::vector<Step> branch = {
      {Event::Stroke1, 1, 0, 0, 1, true},
      {Event::Stroke2, 2, 1, 0, 2, true},
      {Event::Undo, 3, 0, 1, 1, true},
      {Event::Stroke3, 2, 1, 0, 3, true},  // the undone snapshots are dropped
  };

  auto runSteps = [&](const std::vector<Step>& steps, const char* name) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      const std::string where = std::string(name) + " step " + std::to_string(i);
      bool ok = true;
      switch (s.event) {
        case Event::Stroke1: stroke(1); break;
        case Event::Stroke2: stroke(2); break;
        case Event::Stroke3: stroke(3); break;
        case Event::Undo: ok = bool(record.applyPrevMeshHistory()); break;
        case Event::Redo: ok = bool(record.applyNextMeshHistory()); break;
      }
      EXPECT_EQ(ok, s.ok) << where;
      EXPECT_EQ(record.history.entries.size(), s.snapshots) << where;
      EXPECT_EQ(record.history.index, s.index) << where;
      EXPECT_EQ(record.history.lastStep, s.lastStep) << where;
      expectShows(s.shows, where);
    }
  };
  runSteps(main, "main");

  // The branch on a fresh mesh: its second snapshot is the state before stroke 3.
  path = makeGrid(2, 2);
  record = STPSMeshData();
  record.dagPath = path;
  ASSERT_TRUE(STPSMeshStack::gatherMeshInfo(record));
  runSteps(branch, "branch");
  ASSERT_TRUE(record.applyPrevMeshHistory());
  expectShows(1, "undo of stroke 3");
}

TEST_F(HistoryTest, AnUndoQueueOfOneStepKeepsOneSnapshotAndUndoLeavesTheMesh) {
  run("undoInfo -length 1");
  stroke(1);
  EXPECT_EQ(record.history.entries.size(), 1u);
  stroke(2);
  EXPECT_EQ(record.history.entries.size(), 1u);
  EXPECT_EQ(record.history.maxSize, 1);
  EXPECT_FALSE(record.applyPrevMeshHistory());
  EXPECT_EQ(record.history.index, -1);
  expectShows(2, "after the refused undo");
}

TEST_F(HistoryTest, TheHostsUndoLengthLimitsTheSnapshotsUnlessInfinite) {
  run("undoInfo -length 3");
  for (int k = 1; k <= 5; ++k) stroke(k);
  EXPECT_EQ(record.history.entries.size(), 3u);
  EXPECT_FALSE(record.history.infinite);

  run("undoInfo -infinity 1");
  for (int k = 1; k <= 5; ++k) stroke(k);
  EXPECT_TRUE(record.history.infinite);
  EXPECT_EQ(record.history.entries.size(), 8u) << "no snapshot is dropped by the limit";
}

TEST_F(HistoryTest, ANewStrokeAfterUndoingEverythingKeepsTheSnapshots) {
  stroke(1);
  stroke(2);
  ASSERT_TRUE(record.applyPrevMeshHistory());
  ASSERT_TRUE(record.applyPrevMeshHistory());
  expectShows(0, "everything undone");
  stroke(3);
  EXPECT_EQ(record.history.entries.size(), 4u);
  EXPECT_EQ(record.history.index, 3);
  ASSERT_TRUE(record.applyPrevMeshHistory());
  expectShows(0, "undo of stroke 3");
}

TEST_F(HistoryTest, AnEmptyHistoryRefusesBothDirections) {
  EXPECT_FALSE(record.applyNextMeshHistory());
  EXPECT_FALSE(record.applyPrevMeshHistory());
  EXPECT_TRUE(record.history.entries.empty());
  expectShows(0, "untouched");
}

TEST_F(HistoryTest, RestoringASnapshotOfAnotherVertexCountKeepsTheMaskAsLongAsTheMesh) {
  stroke(1);  // snapshot of 9 vertices
  reshape(path, 3, 3);
  ASSERT_TRUE(record.updateMeshData());
  ASSERT_EQ(record.numVertices, 16);
  ASSERT_TRUE(record.applyPrevMeshHistory());  // the host refuses the 9 positions
  EXPECT_EQ(record.points.length(), 16u);
  EXPECT_EQ(record.maskWeights.size(), 16u);
  EXPECT_EQ(record.maskBits.size(), 16u);
  EXPECT_EQ(record.maskWeights[15], 1.0);
  EXPECT_DOUBLE_EQ(record.maskWeights[1], 1.0) << "the snapshot's own weights are kept";
}

// Every position the record holds, object and world (the grids have no transform), is the
// host's.
void expectRecordIsHost(const STPSMeshData& record, const std::string& where) {
  MPointArray host;
  MFnMesh(record.dagPath).getPoints(host);
  ASSERT_EQ(record.points.length(), host.length()) << where;
  for (unsigned v = 0; v < host.length(); ++v) {
    EXPECT_TRUE(record.points[v] == host[v]) << where << ": vertex " << v;
    EXPECT_TRUE(record.worldPoints[v] == host[v]) << where << ": world vertex " << v;
  }
}

std::vector<MFloatVector> normalsOf(const MDagPath& path) {
  MFloatVectorArray normals;
  MFnMesh(path).getNormals(normals);
  std::vector<MFloatVector> out;
  for (unsigned i = 0; i < normals.length(); ++i) out.push_back(normals[i]);
  return out;
}

TEST_F(HistoryTest, UndoAndRedoGiveBackTheNormalsEachSnapshotHad) {
  // A locked normal before stroke 1, unlocked before stroke 2.
  MFloatVectorArray locked;
  MFnMesh(path).getNormals(locked);
  locked[4] = MFloatVector(1.0f, 0.0f, 0.0f);
  ASSERT_TRUE(MFnMesh(path).setNormals(locked));
  const auto beforeStroke1 = normalsOf(path);
  stroke(1);
  ASSERT_TRUE(MFnMesh(path).unlockVertexNormals());
  const auto beforeStroke2 = normalsOf(path);
  stroke(2);
  const auto afterStroke2 = normalsOf(path);
  ASSERT_NE(beforeStroke1, beforeStroke2);

  ASSERT_TRUE(record.applyPrevMeshHistory());
  EXPECT_EQ(normalsOf(path), beforeStroke2);
  ASSERT_TRUE(record.applyPrevMeshHistory());
  EXPECT_EQ(normalsOf(path), beforeStroke1) << "the lock comes back with the snapshot";
  ASSERT_TRUE(record.applyNextMeshHistory());
  EXPECT_EQ(normalsOf(path), beforeStroke2) << "and goes again";
  ASSERT_TRUE(record.applyNextMeshHistory());
  EXPECT_EQ(normalsOf(path), afterStroke2);
  expectRecordIsHost(record, "after the redos");
}

TEST_F(HistoryTest, EditsMadeOutsideBetweenUndoStepsEndInTheRecord) {
  MPoint original;
  MFnMesh(path).getPoint(0, original);
  stroke(1);
  stroke(2);
  ASSERT_TRUE(record.applyPrevMeshHistory());
  expectShows(1, "first undo");
  // Outside the strokes: vertex 0 is put where the next undo puts it anyway, vertex 5 elsewhere.
  MFnMesh(path).setPoint(0, original);
  MFnMesh(path).setPoint(5, MPoint(4.0, 4.0, 4.0));
  ASSERT_TRUE(record.applyPrevMeshHistory());
  expectShows(0, "second undo");
  expectRecordIsHost(record, "second undo");
  MFnMesh(path).setPoint(7, MPoint(-3.0, 1.0, 2.0));
  ASSERT_TRUE(record.applyNextMeshHistory());
  expectShows(1, "redo");
  expectRecordIsHost(record, "redo");
  // A press re-reads the host: nothing is left for it to find.
  ASSERT_TRUE(record.updateMeshData());
  expectShows(1, "after an update");
}

TEST_F(HistoryTest, EachCachedMeshStepsThroughItsOwnSnapshots) {
  STPSMeshStack cache;
  const MDagPath a = makeGrid(2, 2), b = makeGrid(2, 2);
  cache.add(a);
  cache.add(b);
  ASSERT_EQ(cache.meshes.size(), 2u);
  // Two strokes on both meshes, moving different vertices by different heights.
  for (int k = 1; k <= 2; ++k) {
    ASSERT_TRUE(cache.pushAllMeshStackHistory());
    cache.meshes[0].moveVertex(2, MPoint(1.0, double(k), 0.0));
    cache.meshes[1].moveVertex(6, MPoint(0.0, -double(k), 1.0));
    cache.meshes[0].refreshSurface();
    cache.meshes[1].refreshSurface();
  }
  auto heights = [&]() {
    MPoint pa, pb;
    MFnMesh(a).getPoint(2, pa);
    MFnMesh(b).getPoint(6, pb);
    return std::vector<double>{pa.y, pb.y};
  };
  const std::vector<std::vector<double>> expected = {
      {1.0, -1.0}, {0.0, 0.0}, {1.0, -1.0}, {2.0, -2.0}};
  const std::vector<bool> undo = {true, true, false, false};
  for (std::size_t i = 0; i < undo.size(); ++i) {
    ASSERT_TRUE(undo[i] ? cache.applyPrevMeshStackHistory() : cache.applyNextMeshStackHistory());
    EXPECT_EQ(heights(), expected[i]) << "step " << i;
    for (const STPSMeshData& record : cache.meshes)
      expectRecordIsHost(record, "step " + std::to_string(i));
  }
}

TEST(VertexMask, SnapshotsShareTheBlocksThatDidNotChange) {
  const std::size_t n = 5 * STVertexMask::kBlockSize + 17;
  std::vector<bool> bits(n, false);
  std::vector<double> weights(n, 1.0);
  STVertexMask first(bits, weights);
  weights[2 * STVertexMask::kBlockSize + 3] = 0.5;
  bits[2 * STVertexMask::kBlockSize + 3] = true;
  STVertexMask second(bits, weights);
  second.shareUnchangedWith(first);

  EXPECT_EQ(second.weights(), weights) << "sharing does not change the content";
  EXPECT_EQ(second.bits(), bits);
  std::unordered_set<const void*> seen;
  const std::size_t firstBytes = first.storageBytes(seen);
  EXPECT_EQ(firstBytes, first.fullBytes());
  const std::size_t extra = second.storageBytes(seen);
  EXPECT_EQ(extra, STVertexMask::kBlockSize * sizeof(double) + STVertexMask::kBlockSize / 8)
      << "only the changed block of weights and of bits is held twice";

  // Built against the previous snapshot: nothing new is held, the content is the same.
  const STVertexMask third(bits, weights, second);
  EXPECT_EQ(third.storageBytes(seen), 0u);
  EXPECT_EQ(third.weights(), weights);
  weights[0] = 0.0;
  const STVertexMask fourth(bits, weights, second);
  EXPECT_EQ(fourth.storageBytes(seen), STVertexMask::kBlockSize * sizeof(double));
  EXPECT_EQ(fourth.weights(), weights);

  // A block that differs only in the sign of a zero is not shared.
  std::vector<double> zeros(n, 0.0), negativeZero(n, 0.0);
  negativeZero[5] = -0.0;
  const STVertexMask plain(bits, zeros);
  const STVertexMask signedZero(bits, negativeZero, plain);
  EXPECT_TRUE(std::signbit(signedZero.weights()[5]));

  STVertexMask shorter(std::vector<bool>(3, true), std::vector<double>(3, 0.0));
  shorter.shareUnchangedWith(first);
  EXPECT_EQ(shorter.weights(), std::vector<double>(3, 0.0));
}

TEST(VertexMask, CopyingOutGivesTheMaskWhateverTheArraysHeld) {
  // Not a whole number of blocks or of 64-bit words, with set bits and odd weights on both sides
  // of a block boundary and in the last, partial block.
  const std::size_t n = 3 * STVertexMask::kBlockSize + 37;
  std::vector<bool> bits(n, false);
  std::vector<double> weights(n, 1.0);
  for (const std::size_t v :
       {std::size_t(0), STVertexMask::kBlockSize - 1, STVertexMask::kBlockSize, n - 1}) {
    bits[v] = true;
    weights[v] = 0.25;
  }
  weights[n - 2] = -0.0;
  const STVertexMask mask(bits, weights);

  struct Held {
    const char* name;
    std::vector<bool> bits;
    std::vector<double> weights;
  };
  std::vector<bool> oneBitOff = bits;
  oneBitOff[STVertexMask::kBlockSize] = false;
  std::vector<double> oneWeightOff = weights;
  oneWeightOff[n - 2] = 0.0;  // differs only in the sign of zero
  oneWeightOff[2 * STVertexMask::kBlockSize + 1] = 0.5;
  const Held cases[] = {
      {"empty arrays", {}, {}},
      {"the mask itself", bits, weights},
      {"one bit and two weights off", oneBitOff, oneWeightOff},
      {"every bit set, every weight frozen", std::vector<bool>(n, true), std::vector<double>(n)},
      {"longer arrays", std::vector<bool>(n + 70, true), std::vector<double>(n + 70, 0.5)},
      {"shorter arrays", std::vector<bool>(5, true), std::vector<double>(5, 0.5)},
  };
  for (const Held& held : cases) {
    SCOPED_TRACE(held.name);
    std::vector<bool> outBits = held.bits;
    std::vector<double> outWeights = held.weights;
    mask.copyTo(outBits, outWeights);
    EXPECT_EQ(outBits, bits);
    ASSERT_EQ(outWeights.size(), n);
    EXPECT_EQ(std::memcmp(outWeights.data(), weights.data(), n * sizeof(double)), 0);
  }
}

}  // namespace
