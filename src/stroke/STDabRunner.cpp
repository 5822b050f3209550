// Full-scan and indexed dabs over a mesh record.
#include "stroke/STDabRunner.h"

#include <algorithm>
#include <cmath>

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
  centres_.clear();
  for (const STDabCentre& c : dab.centres) centres_.append(c.point);
  gather(centres_, dab.radius, record);
  const STDabMesh mesh = STDabMesh::of(record);
  if (!findHolds(dab, record)) {
    for (const int v : candidates_) applyDabToVertex(dab, mesh, v, drawn);
    return drawn;
  }
  weighHolds(dab);
  applyHolds(dab, mesh, drawn);
  return drawn;
}

// Every (candidate, centre) pair whose brush test passes, candidates in order and centres in
// order within each, with the squared distance. Nothing has moved yet, so the current
// positions are the dab's snapshot. False, with nothing written, for points that are not
// Cartesian (w other than 1), which take the plain test instead.
bool STDabRunner::findHolds(const STDab& dab, const STPSMeshData& record) {
  holdVertex_.clear();
  holdCentre_.clear();
  holdSquare_.clear();
  const double r = dab.radius, reach2 = squaredReach(r);
  for (const STDabCentre& c : dab.centres)
    if (c.point.w != 1.0) return false;
  const int m = int(dab.centres.size());
  for (const int v : candidates_) {
    const MPoint& p = record.worldPoints[unsigned(v)];
    if (p.w != 1.0) return false;
    for (int j = 0; j < m; ++j) {
      const MPoint& c = dab.centres[std::size_t(j)].point;
      if (p.x < c.x - r || p.x > c.x + r || p.y < c.y - r || p.y > c.y + r || p.z < c.z - r ||
          p.z > c.z + r)
        continue;
      const double x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
      const double sq = x * x + y * y + z * z;
      if (!(sq <= reach2)) continue;
      holdVertex_.push_back(v);
      holdCentre_.push_back(j);
      holdSquare_.push_back(sq);
    }
  }
  return true;
}

// The falloff of every hold at its normalised distance, in one pass so that the roots and
// divisions of many holds overlap.
void STDabRunner::weighHolds(const STDab& dab) {
  const std::size_t n = holdSquare_.size();
  holdFalloff_.resize(n);
  const double r = dab.radius;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = std::sqrt(holdSquare_[k]) / r;
    float f = 1.0f;
    dab.falloff.valueAt(float(t), f);
    holdFalloff_[k] = f;
  }
}

// Each held vertex with its holds, in candidate order.
void STDabRunner::applyHolds(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn) {
  const std::size_t n = holdVertex_.size();
  STCentreHold holds[STPSVertex::kMaxCenters];
  for (std::size_t k = 0; k < n;) {
    const int v = holdVertex_[k];
    std::size_t count = 0;
    for (; k < n && holdVertex_[k] == v; ++k) holds[count++] = {holdCentre_[k], holdFalloff_[k]};
    applyDabToHeldVertex(dab, mesh, v, std::span<const STCentreHold>(holds, count), drawn);
  }
}
