// Full-scan and indexed dabs over a mesh record.
#include "stroke/STDabRunner.h"

#include <algorithm>

namespace {

// Snapshot and displacements as every dab starts from them.
void startDab(STPSMeshData& record) {
  record.snapshotPrevWorldPoints();
  record.vertexDisplacements.reset();
}

// A cell side that keeps the box of one brush to a few cells per axis.
double cellSideFor(double radius) { return radius > 0.0 ? radius / 2.0 : 1.0; }

}  // namespace

STDabDrawn runDabFullScan(const STDab& dab, STPSMeshData& record) {
  STDabDrawn drawn;
  startDab(record);
  if (dab.mode == kModeNone) return drawn;
  const STDabMesh mesh = STDabMesh::of(record);
  for (int v = 0; v < mesh.size(); ++v) applyDabToVertex(dab, mesh, v, drawn);
  return drawn;
}

void STDabRunner::beginStroke(const STPSMeshData& record, double radius) {
  const std::span<const MPoint> world = record.worldSpan();
  const double want = cellSideFor(radius);
  const double have = grid_.cellSize();
  const bool sized = want <= have * 4.0 && want >= have / 4.0;
  if (grid_.empty() || grid_.size() != world.size() || !sized)
    grid_.build(world, want);
  else
    grid_.sync(world);
  if (seen_.size() != world.size()) {
    seen_.assign(world.size(), 0);
    dabNumber_ = 0;
  }
}

void STDabRunner::refileMoved(const STPSMeshData& record) {
  if (grid_.size() != record.worldPoints.length())
    return beginStroke(record, grid_.cellSize() * 2.0);
  for (const int32_t v : record.movedVertices()) grid_.moved(v, record.worldPoints[unsigned(v)]);
}

void STDabRunner::gather(const MPointArray& centres, double r, const STPSMeshData& record) {
  candidates_.clear();
  if (++dabNumber_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    dabNumber_ = 1;
  }
  if (!(r >= 0.0)) return;
  for (unsigned j = 0; j < centres.length() && j < 8; ++j) {
    const MPoint& c = centres[j];
    const MPoint lo(c.x - r, c.y - r, c.z - r);
    const MPoint hi(c.x + r, c.y + r, c.z + r);
    grid_.query(lo, hi, [&](int v) {
      if (seen_[std::size_t(v)] == dabNumber_) return;
      const MPoint& p = record.worldPoints[unsigned(v)];
      if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z) return;
      seen_[std::size_t(v)] = dabNumber_;
      candidates_.push_back(v);
    });
  }
}

STDabDrawn STDabRunner::run(const STDab& dab, STPSMeshData& record) {
  STDabDrawn drawn;
  if (grid_.size() != record.worldPoints.length()) beginStroke(record, dab.radius);
  // Whatever moved since the last snapshot (the last dab, a grab step) is refiled first.
  refileMoved(record);
  startDab(record);
  if (dab.mode == kModeNone) return drawn;
  MPointArray centres;
  for (const STDabCentre& c : dab.centres) centres.append(c.point);
  gather(centres, dab.radius, record);
  const STDabMesh mesh = STDabMesh::of(record);
  for (const int v : candidates_) applyDabToVertex(dab, mesh, v, drawn);
  return drawn;
}
