// The sculpt mesh record: gathering from the host mesh, world-space conversion, write-back,
// the mask, and the record's side of the history.
#include "data/STPSMeshData.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshVertex.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "util/VTApiError.h"

STPSMeshData::STPSMeshData() { VTGuidGenerate(sculptID); }

void STPSPointArray::settle() const {
  if (owner_) owner_->settleObjectPoints();
}

void STPSMeshData::noteObjectsBehind() {
  if (!points.owner_ || allObjectsBehind_) return;
  const std::span<const int32_t> recent = prevWorldPoints.vertices();
  if (objectsBehind_.size() + recent.size() > movedSinceUpdate_.written().size()) {
    allObjectsBehind_ = true;
    objectsBehind_.clear();
  } else {
    objectsBehind_.insert(objectsBehind_.end(), recent.begin(), recent.end());
  }
}

uint32_t STPSMeshData::reachEpoch() {
  const uint64_t counts[3] = {touched.resetCount(), vertices.changeCount(),
                              movedSinceUpdate_.resetCount()};
  if (reachStamp_.size() != worldPoints.length()) {
    reachStamp_.assign(worldPoints.length(), 0);
    reachEpoch_ = 1;
  } else if (std::equal(counts, counts + 3, reachCounts_)) {
    return reachEpoch_;
  } else if (++reachEpoch_ == 0) {
    // The epoch came round: stamps of old epochs must not come back.
    std::fill(reachStamp_.begin(), reachStamp_.end(), 0);
    reachEpoch_ = 1;
  }
  std::copy(counts, counts + 3, reachCounts_);
  return reachEpoch_;
}

void STPSMeshData::settleObjectPoints() {
  if (!points.owner_) return;
  points.owner_ = nullptr;
  MPoint* object = points.values_.data();
  const MPoint* world = worldPoints.values_.data();
  const auto derive = [&](std::span<const int32_t> ids) {
    for (const int32_t v : ids) object[v] = pointTimesMatrix(world[v], inclusiveMatrixInverse);
  };
  if (allObjectsBehind_) {
    derive(movedSinceUpdate_.written());
  } else {
    derive(objectsBehind_);
    derive(prevWorldPoints.vertices());
  }
  objectsBehind_.clear();
  allObjectsBehind_ = false;
}

namespace {

// Positions read from the host before they are compared with the record's. One buffer for the
// process (everything runs on the main thread), so repeated updates reuse its pages.
MPointArray& readBuffer() {
  static MPointArray buffer;
  return buffer;
}

bool sameBits(const MPoint& a, const MPoint& b) { return std::memcmp(&a, &b, sizeof(MPoint)) == 0; }

// Whether the host can hold the point: finite, and within float range once Cartesian.
bool storable(const MPoint& p) {
  const double inv = (p.w == 1.0 || p.w == 0.0) ? 1.0 : 1.0 / p.w;
  for (const double c : {p.x * inv, p.y * inv, p.z * inv})
    if (!std::isfinite(c) || !std::isfinite(float(c))) return false;
  return true;
}

}  // namespace

MStatus STPSMeshData::updateMeshData() {
  settleObjectPoints();
  MStatus status;
  MFnMesh fnMesh(dagPath, &status);
  if (!status) return status;
  MPointArray& read = readBuffer();
  fnMesh.getPoints(read, MSpace::kObject);
  const MMatrix matrix = dagPath.inclusiveMatrix();
  const MMatrix inverse = dagPath.inclusiveMatrixInverse();
  const unsigned n = read.length();
  const bool sameShape = n > 0 && int64_t(n) == int64_t(numVertices) && points.length() == n &&
                         worldPoints.length() == n && prevWorldPoints.size() == n &&
                         touched.size() == n && vertices.size() == n && accumulation.size() == n &&
                         movedSinceUpdate_.size() == n;
  if (sameShape && matrix == inclusiveMatrix && inverse == inclusiveMatrixInverse) {
    takeChangedPoints(read);
    mirrorHostMesh();
    return MStatus::kSuccess;
  }
  inclusiveMatrix = matrix;
  inclusiveMatrixInverse = inverse;
  const MStatus taken = takeAllPoints(read);
  if (taken)
    mirrorHostMesh();
  else
    mirror_ = MObject();
  return taken;
}

void STPSMeshData::mirrorHostMesh() {
  // A copy shares the host's storage, so it costs little more than a table of references.
  MFnMeshData dataFn;
  mirror_ = dataFn.create();
  MFnMesh copier;
  MStatus status;
  copier.copy(dagPath.node(), mirror_, &status);
  if (!status) mirror_ = MObject();
}

void STPSMeshData::takeChangedPoints(const MPointArray& read) {
  const unsigned n = read.length();
  const MPoint* from = read.data();
  MPoint* object = points.values_.data();
  MPoint* world = worldPoints.values_.data();
  // Whole blocks are compared first: most of a mesh is as the record last saw it.
  constexpr unsigned kBlock = 256;
  for (unsigned begin = 0; begin < n; begin += kBlock) {
    const unsigned end = std::min(n, begin + kBlock);
    if (std::memcmp(from + begin, object + begin, (end - begin) * sizeof(MPoint)) == 0) continue;
    for (unsigned i = begin; i < end; ++i) {
      if (sameBits(from[i], object[i])) continue;
      object[i] = from[i];
      world[i] = from[i] * inclusiveMatrix;
    }
  }
  // A moved vertex's world position was set directly; the update derives it from its points.
  for (const int32_t v : movedSinceUpdate_.written()) world[v] = object[v] * inclusiveMatrix;
  resetStrokeMarks();
}

void STPSMeshData::resetStrokeMarks() {
  movedSinceUpdate_.reset();
  prevWorldPoints.clear();
  touched.reset();
  vertices.reset();
  accumulation.reset();
}

MStatus STPSMeshData::takeAllPoints(MPointArray& read) {
  std::swap(points.values_, read);
  const unsigned n = points.length();
  if (int64_t(n) == int64_t(numVertices)) {
    touched.assign(n);
    vertices.assign(n);
  } else {
    vertices.assign(n);
    touched.assign(n);
    maskBits.resize(n, false);
    maskWeights.resize(n, 1.0);
    getVertexIteratorInfo(dagPath);
    vertexDisplacements.assign(n);
    numVertices = int32_t(n);
  }
  accumulation.assign(n);
  return convertPointsToWorldSpace();
}

MStatus STPSMeshData::convertPointsToWorldSpace() {
  settleObjectPoints();
  if (points.length() == 0) return MStatus(MS::kFailure, "the mesh has no vertices");
  // Sized by the points held, so a record whose count is stale never reads past them.
  const unsigned n = points.length();
  worldPoints.values_.setLength(n);
  const MPoint* object = points.data();
  MPoint* world = worldPoints.values_.data();
  for (unsigned i = 0; i < n; ++i) world[i] = object[i] * inclusiveMatrix;
  prevWorldPoints.assign(n);
  movedSinceUpdate_.assign(n);
  return MStatus::kSuccess;
}

MStatus STPSMeshData::getVertexIteratorInfo(MDagPath& path) {
  connectedVertices.rebuild(path);
  return MStatus::kSuccess;
}

std::size_t STPSMeshData::heapBytes() const {
  return vertexDisplacements.heapBytes() + std::size_t(points.length()) * sizeof(MPoint) +
         std::size_t(worldPoints.length()) * sizeof(MPoint) + prevWorldPoints.heapBytes() +
         accumulation.heapBytes() + touched.heapBytes() + movedSinceUpdate_.heapBytes() +
         maskBits.capacity() / 8 + maskWeights.capacity() * sizeof(double) +
         connectedVertices.heapBytes() + vertices.heapBytes() +
         objectsBehind_.capacity() * sizeof(int32_t) + reachStamp_.capacity() * sizeof(uint32_t);
}

void STPSMeshData::initDoubleArray(unsigned count, MDoubleArray& array, double value) {
  array.clear();
  const MStatus status = array.setLength(count);
  if (!status) VTReportApiError(VTApiErrorAt::kMeshDataArrayLength, status);
  for (unsigned i = 0; i < array.length(); ++i) array[i] = value;
}

bool STPSMeshData::surfaceExists() const {
  MStatus status;
  MFnDagNode node(dagPath, &status);
  return status && node.inModel();
}

bool STPSMeshData::surfaceHasChanged() const {
  MFnMesh fnMesh(dagPath);
  return int64_t(fnMesh.numVertices()) != int64_t(points.length());
}

void STPSMeshData::clearMask() {
  const unsigned n = points.length();
  maskBits.assign(n, false);
  maskWeights.assign(n, 1.0);
}

void STPSMeshData::invertMask() {
  const std::size_t n = std::min(maskBits.size(), maskWeights.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 1.0 - maskWeights[i];
    maskWeights[i] = w;
    maskBits[i] = w != 1.0;
  }
}

MStatus STPSMeshData::refreshSurface() {
  settleObjectPoints();
  MFnMesh fnMesh(dagPath);
  if (writeMovedPoints(fnMesh)) {
    fnMesh.updateSurface();
    takeWrittenPoints(fnMesh);
    return MStatus::kSuccess;
  }
  fnMesh.setPoints(points.array(), MSpace::kObject);
  fnMesh.updateSurface();
  updateMeshData();
  return MStatus::kSuccess;
}

bool STPSMeshData::inStep(unsigned hostCount) const {
  const unsigned n = points.length();
  return n > 0 && hostCount == n && int64_t(n) == int64_t(numVertices) &&
         worldPoints.length() == n && prevWorldPoints.size() == n && touched.size() == n &&
         vertices.size() == n && accumulation.size() == n && movedSinceUpdate_.size() == n;
}

bool STPSMeshData::writeMovedPoints(MFnMesh& fnMesh) {
  const auto moved = movedSinceUpdate_.written();
  // Past about 1/128 of the mesh one whole write and read-back is cheaper than a call per
  // vertex (measured on 1M vertices: about 0.8 us per vertex against 9 ms for the whole).
  if (!inStep(unsigned(fnMesh.numVertices())) || moved.size() > points.length() / 128) return false;
  // A point the host cannot store makes it refuse the whole write, as the whole write does.
  for (const int32_t v : moved)
    if (!storable(points[unsigned(v)])) return false;
  for (const int32_t v : moved) fnMesh.setPoint(v, points[unsigned(v)], MSpace::kObject);
  return true;
}

void STPSMeshData::takeWrittenPoints(MFnMesh& fnMesh) {
  if (dagPath.inclusiveMatrix() != inclusiveMatrix ||
      dagPath.inclusiveMatrixInverse() != inclusiveMatrixInverse) {
    updateMeshData();
    return;
  }
  // The moved vertices read back as the host stores them; every other vertex holds what the
  // record last read, which the host still has.
  for (const int32_t v : movedSinceUpdate_.written()) {
    MPoint& p = points.values_[unsigned(v)];
    fnMesh.getPoint(v, p, MSpace::kObject);
    worldPoints.values_[unsigned(v)] = p * inclusiveMatrix;
  }
  mirrorMovedPoints();
  resetStrokeMarks();
}

void STPSMeshData::mirrorMovedPoints() {
  if (mirror_.isNull()) return;
  // The mirror may be a history snapshot, which must not change: the moves go to a copy.
  MFnMeshData dataFn;
  MObject copy = dataFn.create();
  MFnMesh copier;
  MStatus status;
  copier.copy(mirror_, copy, &status);
  if (!status) {
    mirror_ = MObject();
    return;
  }
  MFnMesh edit(copy);
  for (const int32_t v : movedSinceUpdate_.written())
    if (!edit.setPoint(v, points[unsigned(v)], MSpace::kObject)) {
      mirror_ = MObject();
      return;
    }
  mirror_ = copy;
}

MStatus STPSMeshData::getGUIDFromMString(const MString& text, unsigned char (&guid)[16]) {
  return VTGuidFromText(text, guid);
}

void STPSMeshData::storeMeshHistory() {
  history.syncUndoSizeToMayaSettings();
  history.pushMeshHistory(dagPath, maskBits, maskWeights);
}

MStatus STPSMeshData::takeRestoredState(const STVertexMask& mask, const MObject& restored) {
  settleObjectPoints();
  mask.copyTo(maskBits, maskWeights);
  if (!takeRestoredPoints(restored)) updateMeshData();
  // A snapshot taken before the vertex count changed carries a mask of the old length; the
  // mask must cover every vertex, as after a count change (kept below, free above).
  const std::size_t n = points.length();
  if (maskBits.size() != n || maskWeights.size() != n) {
    maskBits.resize(n, false);
    maskWeights.resize(n, 1.0);
  }
  MFnMesh fnMesh(dagPath);
  return fnMesh.updateSurface();
}

bool STPSMeshData::takeRestoredPoints(const MObject& restored) {
  if (restored.isNull() || mirror_.isNull()) return false;
  MFnMesh snapshot(restored);
  if (!inStep(unsigned(snapshot.numVertices())) || dagPath.inclusiveMatrix() != inclusiveMatrix ||
      dagPath.inclusiveMatrixInverse() != inclusiveMatrixInverse)
    return false;
  MIntArray changed;
  MPointArray positions;
  if (!snapshot.getChangedPoints(mirror_, changed, positions)) return false;
  MPoint* object = points.values_.data();
  MPoint* world = worldPoints.values_.data();
  for (unsigned i = 0; i < changed.length(); ++i) {
    const unsigned v = unsigned(changed[i]);
    object[v] = positions[i];
    world[v] = positions[i] * inclusiveMatrix;
  }
  // Vertices moved since the last update hold neither the mirror's position nor the snapshot's.
  for (const int32_t v : movedSinceUpdate_.written()) {
    snapshot.getPoint(v, object[v], MSpace::kObject);
    world[v] = object[v] * inclusiveMatrix;
  }
  resetStrokeMarks();
  mirror_ = restored;
  return true;
}

MStatus STPSMeshData::applyPrevMeshHistory() {
  // At the newest snapshot the mesh shows the result of the last stroke, which no snapshot
  // holds yet: keep it so a redo can come back to it. After a redo that reached the newest
  // snapshot the mesh shows that snapshot already; keeping a second copy would make this undo
  // restore what is shown, and leave the host's undo queue one step ahead of the mesh.
  if (history.index == int32_t(history.entries.size()) - 1 && history.lastStep != 2) {
    history.pushMeshHistory(dagPath, maskBits, maskWeights);
    --history.index;
  }
  STVertexMask mask;
  MObject restored;
  if (!history.applyPrevMeshHistory(mask, &restored)) return MStatus::kFailure;
  return takeRestoredState(mask, restored);
}

MStatus STPSMeshData::applyNextMeshHistory() {
  STVertexMask mask;
  MObject restored;
  if (!history.applyNextMeshHistory(mask, &restored)) return MStatus::kFailure;
  return takeRestoredState(mask, restored);
}
