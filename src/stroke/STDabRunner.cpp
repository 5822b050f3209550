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
  refiledRecord_ = &record;
  refiledMoves_ = record.moveCount();
  if (seen_.size() != world.size()) {
    seen_.assign(world.size(), 0);
    dabNumber_ = 0;
  }
}

void STDabRunner::refileMoved(const STPSMeshData& record) {
  if (grid_.size() != record.worldPoints.length())
    return beginStroke(record, grid_.cellSize() * 2.0);
  if (&record == refiledRecord_ && record.moveCount() == refiledMoves_) return;
  for (const int32_t v : record.movedVertices()) grid_.moved(v, record.worldPoints[unsigned(v)]);
  refiledRecord_ = &record;
  refiledMoves_ = record.moveCount();
}

void STDabRunner::gather(const MPointArray& centres, double r) {
  candidates_.clear();
  if (!(r >= 0.0)) return;
  const unsigned m = std::min(centres.length(), 8u);
  MPoint lo[8], hi[8];
  for (unsigned j = 0; j < m; ++j) {
    const MPoint& c = centres[j];
    lo[j] = MPoint(c.x - r, c.y - r, c.z - r);
    hi[j] = MPoint(c.x + r, c.y + r, c.z + r);
  }
  // A vertex can come up twice only where two centres' queries share a cell.
  bool shared = false;
  for (unsigned i = 0; i < m && !shared; ++i)
    for (unsigned j = i + 1; j < m && !shared; ++j)
      shared = grid_.cellsShared(lo[i], hi[i], lo[j], hi[j]);
  if (shared && ++dabNumber_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    dabNumber_ = 1;
  }
  for (unsigned j = 0; j < m; ++j) {
    const MPoint a = lo[j], b = hi[j];
    grid_.query(a, b, [&](const STPointGrid::Member& e) {
      if (e.x < a.x || e.x > b.x || e.y < a.y || e.y > b.y || e.z < a.z || e.z > b.z) return;
      if (shared) {
        uint32_t& seen = seen_[std::size_t(e.v)];
        if (seen == dabNumber_) return;
        seen = dabNumber_;
      }
      candidates_.push_back(e);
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
  gather(centres_, dab.radius);
  const STDabMesh mesh = STDabMesh::of(record);
  if (!findHolds(dab)) {
    for (const STPointGrid::Member& e : candidates_) applyDabToVertex(dab, mesh, e.v, drawn);
    return drawn;
  }
  weighHolds(dab);
  applyHolds(dab, mesh, drawn);
  return drawn;
}

// Every (candidate, centre) pair whose brush test passes, candidates in order and centres in
// order within each, with the squared distance. Nothing has moved yet, so the positions the
// grid filed are the dab's snapshot. False for points that are not Cartesian (w other than 1),
// which take the plain test instead.
bool STDabRunner::findHolds(const STDab& dab) {
  holdVertex_.clear();
  holdCentre_.clear();
  holdSquare_.clear();
  const double r = dab.radius, reach2 = squaredReach(r);
  for (const STDabCentre& c : dab.centres)
    if (c.point.w != 1.0) return false;
  const int m = int(dab.centres.size());
  for (const STPointGrid::Member& p : candidates_) {
    if (!p.cartesian) return false;
    for (int j = 0; j < m; ++j) {
      const MPoint& c = dab.centres[std::size_t(j)].point;
      if (p.x < c.x - r || p.x > c.x + r || p.y < c.y - r || p.y > c.y + r || p.z < c.z - r ||
          p.z > c.z + r)
        continue;
      const double x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
      const double sq = x * x + y * y + z * z;
      if (!(sq <= reach2)) continue;
      holdVertex_.push_back(p.v);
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

// Each held vertex with its holds, in candidate order; a moved vertex is refiled at once, so the
// grid has followed every move of the dab when it ends.
void STDabRunner::applyHolds(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn) {
  const STPSMeshData& record = *mesh.record;
  if (dab.mode == kModeSmooth) takeMeans(record);
  const std::size_t n = holdVertex_.size();
  STCentreHold holds[STPSVertex::kMaxCenters];
  std::size_t held = 0;
  for (std::size_t k = 0; k < n; ++held) {
    const int v = holdVertex_[k];
    std::size_t count = 0;
    for (; k < n && holdVertex_[k] == v; ++k) holds[count++] = {holdCentre_[k], holdFalloff_[k]};
    const MVector* mean = dab.mode == kModeSmooth ? &means_[held] : nullptr;
    if (applyDabToHeldVertex(dab, mesh, v, std::span<const STCentreHold>(holds, count), drawn,
                             mean))
      grid_.moved(v, record.worldPoints[unsigned(v)]);
  }
  refiledRecord_ = &record;
  refiledMoves_ = record.moveCount();
}

// The neighbour mean of every held vertex, before any of them moves: the positions are still
// the dab's snapshot, read in one pass.
void STDabRunner::takeMeans(const STPSMeshData& record) {
  means_.clear();
  const MPoint* world = record.worldPoints.data();
  const auto at = [world](int i) -> const MPoint& { return world[i]; };
  const std::size_t n = holdVertex_.size();
  for (std::size_t k = 0; k < n; ++k) {
    const int v = holdVertex_[k];
    if (k > 0 && holdVertex_[k - 1] == v) continue;
    means_.push_back(neighbourMean(world[v], record.connectedVertices[std::size_t(v)], at));
  }
}
