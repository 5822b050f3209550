// The sculpt mesh record: gathering from the host mesh, world-space conversion, write-back,
// the mask, and the record's side of the history.
#include "data/STPSMeshData.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MItMeshVertex.h>

#include "util/VTApiError.h"

STPSMeshData::STPSMeshData() { VTGuidGenerate(sculptID); }

MStatus STPSMeshData::updateMeshData() {
  MStatus status;
  MFnMesh fnMesh(dagPath, &status);
  if (!status) return status;
  fnMesh.getPoints(points, MSpace::kObject);
  inclusiveMatrix = dagPath.inclusiveMatrix();
  inclusiveMatrixInverse = dagPath.inclusiveMatrixInverse();

  const unsigned n = points.length();
  if (int64_t(n) == int64_t(numVertices)) {
    touched.assign(n, false);
    vertices.assign(n, STPSVertex());
  } else {
    vertices.assign(n, STPSVertex());
    touched.assign(n, false);
    maskBits.resize(n, false);
    maskWeights.resize(n, 1.0);
    getVertexIteratorInfo(dagPath);
    vertexDisplacements.assign(n, MVector(0.0, 0.0, 0.0));
    numVertices = int32_t(n);
  }
  initDoubleArray(n, accumulation, 0.0);
  return convertPointsToWorldSpace();
}

MStatus STPSMeshData::convertPointsToWorldSpace() {
  if (points.length() == 0) return MStatus(MS::kFailure, "the mesh has no vertices");
  // Sized by the points held, so a record whose count is stale never reads past them.
  const unsigned n = points.length();
  worldPoints.setLength(n);
  for (unsigned i = 0; i < n; ++i) worldPoints[i] = points[i] * inclusiveMatrix;
  prevWorldPoints = worldPoints;
  return MStatus::kSuccess;
}

MStatus STPSMeshData::getVertexIteratorInfo(MDagPath& path) {
  MItMeshVertex it(path.node());
  const int count = it.count();
  connectedVertices.assign(std::size_t(count > 0 ? count : 0), MIntArray());
  for (it.reset(); !it.isDone(); it.next()) {
    const int i = it.index();
    if (i >= 0 && i < count) it.getConnectedVertices(connectedVertices[std::size_t(i)]);
  }
  return MStatus::kSuccess;
}

void STPSMeshData::initDoubleArray(unsigned count, MDoubleArray& array, double value) {
  array.clear();
  const MStatus status = array.setLength(count);
  if (!status) VTReportApiError("src/STPSMeshData", __LINE__, status);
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
  MFnMesh fnMesh(dagPath);
  fnMesh.setPoints(points, MSpace::kObject);
  fnMesh.updateSurface();
  updateMeshData();
  return MStatus::kSuccess;
}

MStatus STPSMeshData::getGUIDFromMString(const MString& text, unsigned char (&guid)[16]) {
  return VTGuidFromText(text, guid);
}

void STPSMeshData::storeMeshHistory() {
  history.syncUndoSizeToMayaSettings();
  history.pushMeshHistory(dagPath, maskBits, maskWeights);
}

MStatus STPSMeshData::takeRestoredState(const STVertexMask& mask) {
  mask.copyTo(maskBits, maskWeights);
  updateMeshData();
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

MStatus STPSMeshData::applyPrevMeshHistory() {
  // At the newest snapshot the mesh shows the result of the last stroke, which no snapshot
  // holds yet: keep it so a redo can come back to it.
  if (history.index == int32_t(history.entries.size()) - 1) {
    history.pushMeshHistory(dagPath, maskBits, maskWeights);
    --history.index;
  }
  STVertexMask mask;
  if (!history.applyPrevMeshHistory(mask)) return MStatus::kFailure;
  return takeRestoredState(mask);
}

MStatus STPSMeshData::applyNextMeshHistory() {
  STVertexMask mask;
  if (!history.applyNextMeshHistory(mask)) return MStatus::kFailure;
  return takeRestoredState(mask);
}
