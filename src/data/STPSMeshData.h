// STPSMeshData: the working copy of one sculpted mesh: its path and transforms, object and
// world positions, mask and accumulation, neighbour lists, per-vertex brush records, the brush
// centres of the stroke in progress, its undo history and its surface links.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/KPMultiSurfaceLink.h"
#include "data/STMeshHistoryStack.h"
#include "data/STPSNeighbourTable.h"
#include "data/STPSPointArray.h"
#include "data/STPSPointTransform.h"
#include "data/STPSSavedPoints.h"
#include "data/STPSSparseArray.h"
#include "data/STPSTrackedArray.h"
#include "data/STPSVertexSet.h"
#include "data/VTGuid.h"

class MFnMesh;

// How the stroke engine works on a record, so that the start and end of a stroke cost what the
// stroke changed, not the vertex count:
// - Positions: read `points` / `worldPoints` (or the spans below) freely; move a vertex only
//   with moveVertex(), which keeps its previous world position. prevWorldPoint(v) is the
//   position at the last snapshotPrevWorldPoints() (every update takes one).
// - `accumulation`, `touched`, `vertexDisplacements`: write through edit()/set() (the
//   displacements through set() only); reset() puts back exactly what was written (an update
//   resets the first two, a dab the displacements).
// - `vertices`: read vertices[v] (a default record unless edited), fill vertices.edit(v);
//   vertices.reset() forgets the selection in time proportional to it.
// - `connectedVertices[v]`: the neighbour ids of v as a span.

class STPSMeshData {
 public:
  // A fresh random sculpt identifier, empty arrays, and a history synchronised with the
  // host's undo queue.
  STPSMeshData();

  VTGuid sculptID;
  STMeshHistoryStack history;
  KPMultiSurfaceLink surfaceLinks;  // links whose parent is this mesh
  MDagPath dagPath;                 // the mesh shape
  MObject meshObject;
  MMatrix inclusiveMatrix;                       // object to world
  MMatrix inclusiveMatrixInverse;                // world to object
  STPSSparseArray<MVector> vertexDisplacements;  // summed over the centres of one dab
  STPSPointArray points;                         // object space; changed through moveVertex
  STPSPointArray worldPoints;                    // points x inclusiveMatrix
  STPSSavedPoints prevWorldPoints;  // read through prevWorldPoint(); moved vertices only
  STPSTrackedArray<double> accumulation;
  STPSTrackedArray<bool> touched;   // moved by the stroke in progress
  std::vector<bool> maskBits;       // set where the weight is not 1.0
  std::vector<double> maskWeights;  // 1.0 free, 0.0 frozen
  STPSNeighbourTable connectedVertices;
  int32_t numCenters = 0;
  int32_t numVertices = 0;  // vertex count at the last update
  STPSVertexSet vertices;   // brush records, default unless edited
  MVectorArray centerNormals;
  MPointArray centers;  // world space
  MPointArray prevCenters;
  MPoint hitPoint{0.0, 0.0, 0.0, 1.0};
  MPoint prevHitPoint{0.0, 0.0, 0.0, 1.0};
  MVector toolVector{0.0, 0.0, 0.0};
  MVector strokeNormal{0.0, 0.0, 0.0};

  // Kernel access. Spans hold numVertices entries after a successful update.
  std::span<const MPoint> objectSpan() const { return points.span(); }
  std::span<const MPoint> worldSpan() const { return worldPoints.span(); }
  // World position of v at the last snapshot of previous positions.
  const MPoint& prevWorldPoint(std::size_t v) const {
    const MPoint* saved = prevWorldPoints.find(v);
    return saved ? *saved : worldPoints[unsigned(v)];
  }
  // Moves v to `world` (world space): worldPoints[v] and points[v] (by the inverse matrix);
  // its previous world position is kept for prevWorldPoint(). points[v] is derived when the
  // object positions are next read, so a vertex that many dabs move costs one product.
  void moveVertex(std::size_t v, const MPoint& world) {
    MPoint& at = worldPoints.values_[unsigned(v)];
    prevWorldPoints.keep(v, at);
    movedSinceUpdate_.set(v, true);
    ++moveCount_;
    at = world;
    points.owner_ = this;
  }
  // A dab's marks on a vertex it reaches: touched, selected and moved since the update. A
  // vertex given all three through markReached() is stamped with the epoch the marks stood at,
  // so that later dabs of the stroke read one stamp instead of three entries. reachEpoch()
  // changes whenever one of the three is reset (or a brush record edited); take it once per
  // dab, before any thread marks.
  uint32_t reachEpoch();
  bool reached(std::size_t v, uint32_t epoch) const { return reachStamp_[v] == epoch; }
  void markReached(std::size_t v, uint32_t epoch) {
    touched.set(v, true);
    vertices.markSelected(v);
    movedSinceUpdate_.set(v, true);
    reachStamp_[v] = epoch;
  }
  // As moveVertex(), for a vertex marked moved since the update already (markReached()).
  void moveReachedVertex(std::size_t v, const MPoint& world) {
    MPoint& at = worldPoints.values_[unsigned(v)];
    prevWorldPoints.keep(v, at);
    ++moveCount_;
    at = world;
    points.owner_ = this;
  }
  // What moves made side by side by several threads (on disjoint vertices) leave to add to the
  // record's lists afterwards: the vertices whose previous position was kept, those first moved
  // since the update, and the move count.
  struct MoveLog {
    std::vector<int32_t> kept, sinceUpdate;
    uint64_t moves = 0;
    void clear() {
      kept.clear();
      sinceUpdate.clear();
      moves = 0;
    }
  };
  // As moveVertex(), a previous position kept at place `at` of prevWorldPoints' room, the list
  // entries left to `log`; takeMoves() adds the logs in a fixed order once every thread is done.
  void moveVertex(std::size_t v, const MPoint& world, std::size_t at, MoveLog& log) {
    MPoint& there = worldPoints.values_[unsigned(v)];
    if (prevWorldPoints.keepAt(v, there, at)) log.kept.push_back(int32_t(v));
    movedSinceUpdate_.edit(v, log.sinceUpdate) = true;
    ++log.moves;
    there = world;
  }
  // markReached() and moveReachedVertex() for threads working on disjoint vertices: first
  // marks go to `touchedFirst`, `selectedFirst` and the log, the previous position to place
  // `at` of prevWorldPoints' room.
  void markReached(std::size_t v, uint32_t epoch, std::vector<int32_t>& touchedFirst,
                   std::vector<int32_t>& selectedFirst, MoveLog& log) {
    touched.edit(v, touchedFirst) = 1;
    vertices.markSelected(v, selectedFirst);
    movedSinceUpdate_.edit(v, log.sinceUpdate) = true;
    reachStamp_[v] = epoch;
  }
  void moveReachedVertex(std::size_t v, const MPoint& world, std::size_t at, MoveLog& log) {
    MPoint& there = worldPoints.values_[unsigned(v)];
    if (prevWorldPoints.keepAt(v, there, at)) log.kept.push_back(int32_t(v));
    ++log.moves;
    there = world;
  }
  void takeMoves(const MoveLog& log) {
    prevWorldPoints.noteKept(log.kept);
    movedSinceUpdate_.noteWritten(log.sinceUpdate);
    moveCount_ += log.moves;
    if (log.moves != 0) points.owner_ = this;
  }
  // The previous positions become the current ones; costs the vertices moved since the last.
  void snapshotPrevWorldPoints() {
    noteObjectsBehind();
    prevWorldPoints.clear();
  }
  // Brings every object position up to date with its world position (points[v] is
  // worldPoints[v] × inclusiveMatrixInverse for every moved vertex); reads of `points` do it.
  void settleObjectPoints();
  // How many moveVertex calls the record has seen: an index over the positions that has
  // followed every move up to a count is still valid while the count stays.
  uint64_t moveCount() const { return moveCount_; }
  // Vertices moved since the last snapshot of previous positions.
  std::span<const int32_t> movedVertices() const { return prevWorldPoints.vertices(); }

  // Bytes the record holds on the heap for its per-vertex state (history excluded).
  std::size_t heapBytes() const;

  // Re-reads positions and transforms and resets the per-vertex state; keeps the mask and
  // the neighbour lists when the vertex count did not change. Fails for a mesh without
  // vertices (the world arrays keep their contents) or a path that is not a mesh.
  MStatus updateMeshData();
  // worldPoints and prevWorldPoints from points; fails, changing nothing, when points is empty.
  MStatus convertPointsToWorldSpace();
  // Rebuilds connectedVertices from the mesh at `path`.
  MStatus getVertexIteratorInfo(MDagPath& path);
  // `array` becomes `count` copies of `value`.
  void initDoubleArray(unsigned count, MDoubleArray& array, double value);

  bool surfaceExists() const;
  // The host mesh's vertex count differs from the number of points held.
  bool surfaceHasChanged() const;
  bool surfaceVisible() const { return true; }

  void clearMask();
  void invertMask();
  // Writes points to the host mesh, then updates the record. Always succeeds.
  MStatus refreshSurface();

  static MStatus getGUIDFromMString(const MString& text, unsigned char (&guid)[16]);

  // History: a snapshot of the mesh and mask now; one step back (undo) or forward (redo).
  void storeMeshHistory();
  MStatus applyNextMeshHistory();
  MStatus applyPrevMeshHistory();

 private:
  // After a history step: the mask, and the positions of the `restored` snapshot (a null
  // object when the host refused them, so the host is read instead).
  MStatus takeRestoredState(const STVertexMask& mask, const MObject& restored);
  // Takes over the snapshot's positions where they differ from mirror_; false (nothing
  // changed) when the record is not in step with the snapshot and the whole host must be read.
  bool takeRestoredPoints(const MObject& restored);
  // mirror_ becomes a copy of the host mesh as it is now (the record has just read it).
  void mirrorHostMesh();
  // mirror_ takes the positions of the vertices moved since the last update (just written).
  void mirrorMovedPoints();

  STPSTrackedArray<bool> movedSinceUpdate_;
  uint64_t moveCount_ = 0;
  // Object positions left behind by moves: those of the vertices moved since the last snapshot
  // of previous positions, of the earlier snapshots' vertices in `objectsBehind_`, or, once
  // that list would outgrow it, of every vertex moved since the update (`allObjectsBehind_`).
  std::vector<int32_t> objectsBehind_;
  bool allObjectsBehind_ = false;
  // Per vertex: the reach epoch of its last markReached(); the counts the epoch stands for.
  std::vector<uint32_t> reachStamp_;
  uint32_t reachEpoch_ = 1;
  uint64_t reachCounts_[3] = {};
  // Before the snapshot's vertices are forgotten: they join the vertices left behind.
  void noteObjectsBehind();
  // Host mesh data whose positions are the ones `points` holds, apart from the vertices moved
  // since the last update; a null object when unknown. A history step compares the snapshot
  // with it, so the record takes only what the step changed, even after edits made outside.
  MObject mirror_;
  // The record's arrays all match `hostCount` vertices, as after a successful update.
  bool inStep(unsigned hostCount) const;
  // Writes only the moved vertices to the host; false (nothing written) when one whole write
  // is due instead: the record is not in step, too much moved, or a point cannot be stored.
  bool writeMovedPoints(MFnMesh& fnMesh);
  // After writeMovedPoints: the moved vertices as the host now holds them, marks reset.
  void takeWrittenPoints(MFnMesh& fnMesh);
  // The stroke's marks, brush records and previous positions back to their defaults.
  void resetStrokeMarks();
  // Same count, same transform: takes over only the positions that differ from `read`.
  void takeChangedPoints(const MPointArray& read);
  // Count or transform changed: every per-vertex array is rebuilt as after a first gathering.
  MStatus takeAllPoints(MPointArray& read);
};
