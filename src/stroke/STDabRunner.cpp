// Full-scan and indexed dabs over a mesh record.
#include "stroke/STDabRunner.h"

#include <algorithm>

STDabDrawn runDabFullScan(const STDab& dab, STPSMeshData& record) {
  STDabDrawn drawn;
  record.prevWorldPoints = record.worldPoints;
  std::fill(record.vertexDisplacements.begin(), record.vertexDisplacements.end(),
            MVector(0.0, 0.0, 0.0));
  if (dab.mode == kModeNone) return drawn;
  const STDabMesh mesh = STDabMesh::of(record);
  for (int v = 0; v < mesh.size(); ++v) applyDabToVertex(dab, mesh, v, drawn);
  return drawn;
}

namespace {

// A cell side that keeps the box of one brush to a few cells per axis.
double cellSideFor(double radius) { return radius > 0.0 ? radius / 2.0 : 1.0; }

}  // namespace

void STDabRunner::ensureGrid(STPSMeshData& record, double radius) {
  const std::span<const MPoint> world{record.worldPoints.data(), record.worldPoints.length()};
  const double want = cellSideFor(radius);
  const double have = grid_.cellSize();
  const bool sized = want <= have * 4.0 && want >= have / 4.0;
  if (grid_.empty() || grid_.size() != world.size() || !sized)
    grid_.build(world, want);
  else
    grid_.sync(world);
}

void STDabRunner::beginStroke(STPSMeshData& record, double radius) {
  const std::size_t n = record.worldPoints.length();
  ensureGrid(record, radius);
  if (seen_.size() == n && isDirty_.size() == n && record.vertexDisplacements.size() == n) return;
  // A mesh this runner has not followed: every snapshot and displacement entry may be anything.
  seen_.assign(n, 0);
  dabNumber_ = 0;
  isDirty_.assign(n, 0);
  dirty_.clear();
  displaced_.clear();
  record.prevWorldPoints = record.worldPoints;
  record.vertexDisplacements.assign(n, MVector(0.0, 0.0, 0.0));
}

void STDabRunner::noteMoved(int v, const MPoint& world) {
  grid_.moved(v, world);
  if (!isDirty_[std::size_t(v)]) {
    isDirty_[std::size_t(v)] = 1;
    dirty_.push_back(v);
  }
}

void STDabRunner::syncSnapshot(STPSMeshData& record) {
  for (int v : dirty_) {
    record.prevWorldPoints[unsigned(v)] = record.worldPoints[unsigned(v)];
    isDirty_[std::size_t(v)] = 0;
  }
  dirty_.clear();
}

void STDabRunner::gather(const STDab& dab, std::span<const MPoint> snapshot) {
  candidates_.clear();
  if (++dabNumber_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    dabNumber_ = 1;
  }
  const double r = dab.radius;
  if (!(r >= 0.0)) return;
  for (const STDabCentre& c : dab.centres) {
    const MPoint lo(c.point.x - r, c.point.y - r, c.point.z - r);
    const MPoint hi(c.point.x + r, c.point.y + r, c.point.z + r);
    grid_.query(lo, hi, [&](int v) {
      if (seen_[std::size_t(v)] == dabNumber_) return;
      const MPoint& p = snapshot[std::size_t(v)];
      if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z) return;
      seen_[std::size_t(v)] = dabNumber_;
      candidates_.push_back(v);
    });
  }
}

STDabDrawn STDabRunner::run(const STDab& dab, STPSMeshData& record) {
  STDabDrawn drawn;
  syncSnapshot(record);
  for (int v : displaced_) record.vertexDisplacements[std::size_t(v)] = MVector(0.0, 0.0, 0.0);
  displaced_.clear();
  if (dab.mode == kModeNone) return drawn;
  const STDabMesh mesh = STDabMesh::of(record);
  gather(dab, mesh.snapshot);
  for (int v : candidates_)
    if (applyDabToVertex(dab, mesh, v, drawn)) {
      displaced_.push_back(v);
      noteMoved(v, mesh.world[std::size_t(v)]);
    }
  return drawn;
}
