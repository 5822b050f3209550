// Full-scan and indexed dabs over a mesh record.
#include "stroke/STDabRunner.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "stroke/STDabKernel.h"

namespace {

// t[k] = sqrt(square[k]) / r for k < n. Roots and quotients are correctly rounded in every
// width, so four at a time give the same bits as one at a time.
[[gnu::target("avx")]] void normalisedDistancesWide(const double* square, std::size_t n, double r,
                                                    double* t) {
  const __m256d radius = _mm256_set1_pd(r);
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4)
    _mm256_storeu_pd(t + k, _mm256_div_pd(_mm256_sqrt_pd(_mm256_loadu_pd(square + k)), radius));
  for (; k < n; ++k) t[k] = std::sqrt(square[k]) / r;
}

void normalisedDistances(const double* square, std::size_t n, double r, double* t) {
  static const bool wide = __builtin_cpu_supports("avx");
  if (wide) return normalisedDistancesWide(square, n, r, t);
  for (std::size_t k = 0; k < n; ++k) t[k] = std::sqrt(square[k]) / r;
}

// Snapshot and displacements as every dab starts from them.
void startDab(STPSMeshData& record) {
  record.snapshotPrevWorldPoints();
  record.vertexDisplacements.reset();
}

// A cell side that keeps the box of one brush to a few cells per axis.
double cellSideFor(double radius) { return radius > 0.0 ? radius / 2.0 : 1.0; }

// Whether lanes of the dab may apply their vertices side by side: not while it calls out for
// stencil values or host vertex normals.
bool appliesApart(const STDab& dab) {
  if (dab.stencil) return false;
  const bool normals = dab.mode == kModeBulge || vectorTypeUsesVertexNormal(dab.vectorType);
  return !(normals && dab.vertexNormal);
}

// The record as one lane applying apart sees it: each write whose entry joins a list of the
// record notes it in the lane's lists instead.
struct LaneMesh {
  STPSMeshData* record;
  STDabLaneWrites* writes;
  uint32_t epoch;

  int size() const { return int(record->worldPoints.length()); }
  const MPoint& snapshot(int v) const { return record->prevWorldPoint(std::size_t(v)); }
  std::span<const int> neighbours(int v) const { return record->connectedVertices[std::size_t(v)]; }
  double& accumulation(int v) const {
    return record->accumulation.edit(std::size_t(v), writes->accumulation);
  }
  double& maskWeight(int v) const { return record->maskWeights[std::size_t(v)]; }
  // A vertex's centres run one after another, so the lane's last bit set, when it is v's, is
  // v's bit now.
  bool maskBit(int v) const {
    if (!writes->maskBitIds.empty() && writes->maskBitIds.back() == v)
      return writes->maskBitValues.back() != 0;
    return record->maskBits[std::size_t(v)];
  }
  void setMaskBit(int v, bool on) const {
    if (!writes->maskBitIds.empty() && writes->maskBitIds.back() == v) {
      writes->maskBitValues.back() = on;
      return;
    }
    writes->maskBitIds.push_back(int32_t(v));
    writes->maskBitValues.push_back(on);
  }
  void mark(int v) const {
    if (!record->reached(std::size_t(v), epoch))
      record->markReached(std::size_t(v), epoch, writes->touched, writes->selected, writes->moves);
  }
  void move(int v, const MPoint& world, const MVector& displacement) const {
    writes->displacements.push_back(int32_t(v));
    writes->displacementValues.push_back(displacement);
    record->moveReachedVertex(std::size_t(v), world, writes->keptAt + writes->moves.kept.size(),
                              writes->moves);
  }
};

}  // namespace

void STDabLaneWrites::clear() {
  accumulation.clear();
  touched.clear();
  selected.clear();
  displacements.clear();
  displacementValues.clear();
  maskBitIds.clear();
  maskBitValues.clear();
  leftCell.clear();
  moves.clear();
  drawn = STDabDrawn();
}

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
  const STDabMesh mesh = STDabMesh::of(record);
  if (!listCells(dab)) {
    runOverCandidates(dab, mesh, drawn);
    return drawn;
  }
  runOverCells(dab, mesh, drawn);
  return drawn;
}

void STDabRunner::runOverCandidates(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn) {
  centres_.clear();
  for (const STDabCentre& c : dab.centres) centres_.append(c.point);
  gather(centres_, dab.radius);
  for (const STPointGrid::Member& e : candidates_)
    if (applyDabToVertex(dab, mesh, e.v, drawn))
      grid_.moved(e.v, mesh.record->worldPoints[unsigned(e.v)]);
  refiledRecord_ = mesh.record;
  refiledMoves_ = mesh.record->moveCount();
}

// The buckets near some centre's ball, each once, with the centres that may hold its members.
// False when the grid holds points that are not Cartesian (their brush test is not the squared
// one) or a centre gives no ball to list cells for; the plain run takes those.
bool STDabRunner::listCells(const STDab& dab) {
  cells_.clear();
  if (grid_.nonCartesianCount() != 0) return false;
  for (const STDabCentre& c : dab.centres)
    if (c.point.w != 1.0) return false;
  cellPlace_.resize(grid_.bucketCount(), 0);
  const double r = dab.radius;
  bool listed = true;
  for (std::size_t j = 0; j < dab.centres.size() && listed; ++j) {
    nearBall_.clear();
    listed = grid_.bucketsNearBall(dab.centres[j].point, r, nearBall_);
    for (const int32_t b : nearBall_) {
      uint32_t& place = cellPlace_[std::size_t(b)];
      if (place == 0) {
        cells_.push_back({b, 0u});
        place = uint32_t(cells_.size());
      }
      cells_[place - 1].centres |= 1u << j;
    }
  }
  for (const DabCell& c : cells_) cellPlace_[std::size_t(c.bucket)] = 0;
  if (!listed) cells_.clear();
  // Cells in the order of the first vertex each files: meshes number their vertices along
  // rows, so runs of cells taken in this order hold runs of ids, and lanes side by side seldom
  // write the same cache line of a per-vertex array.
  std::sort(cells_.begin(), cells_.end(), [this](const DabCell& a, const DabCell& b) {
    return grid_.members(a.bucket).front().v < grid_.members(b.bucket).front().v;
  });
  return listed;
}

void STDabRunner::setThreading(unsigned threads, std::size_t minMembers) {
  threads_ = std::max(threads, 1u);
  minMembers_ = minMembers;
  if (pool_ && pool_->size() != threads_) pool_.reset();
}

// A few lanes per thread, so that a thread slow to start leaves its share to the others, but
// none with much fewer than kLaneMembers members: the runs of cells end where the running member
// count passes each lane's share.
unsigned STDabRunner::splitCells() {
  constexpr std::size_t kLanesPerThread = 4, kLaneMembers = 512;
  std::size_t total = 0;
  for (const DabCell& c : cells_) total += grid_.members(c.bucket).size();
  unsigned lanes = 1;
  if (threads_ > 1 && total >= minMembers_ && cells_.size() > 1) {
    const std::size_t least = std::clamp<std::size_t>(minMembers_, 1, kLaneMembers);
    lanes =
        unsigned(std::min<std::size_t>({threads_ * kLanesPerThread, cells_.size(), total / least}));
    lanes = std::max(lanes, 1u);
  }
  laneEnd_.assign(lanes, cells_.size());
  laneMembers_.assign(lanes, 0);
  std::size_t sum = 0, cell = 0;
  for (unsigned k = 0; k < lanes; ++k) {
    const std::size_t before = sum;
    const std::size_t share = k + 1 < lanes ? total * (k + 1) / lanes : total;
    while (cell < cells_.size() && sum < share) sum += grid_.members(cells_[cell++].bucket).size();
    if (k + 1 < lanes) laneEnd_[k] = cell;
    laneMembers_[k] = sum - before;
  }
  if (lanes_.size() < lanes) lanes_.resize(lanes);
  return lanes;
}

// The listed cells' holds first, then their falloffs and (for smoothing) neighbour means while
// nothing has moved, lane by lane on the pool; then each held vertex, lanes side by side when
// the dab allows, in order on this thread otherwise. Vertices that leave their cell are refiled
// after the last, so no cell is met twice; by then the grid has followed every move of the dab.
// Lanes side by side run as one job on the pool: the lanes, then (for smoothing, once every
// mean is taken) their moves, then the joins of their lists.
void STDabRunner::runOverCells(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn) {
  STPSMeshData& record = *mesh.record;
  leftCell_.clear();
  laneEpoch_ = mesh.epoch;
  const unsigned lanes = splitCells();
  const auto prepare = [&](unsigned k) {
    prepareLane(dab, record, k == 0 ? 0 : laneEnd_[k - 1], laneEnd_[k], lanes_[k]);
  };
  const bool apart = lanes > 1 && appliesApart(dab);
  if (lanes > 1 && !pool_) pool_ = std::make_unique<VTWorkerPool>(threads_);
  if (lanes == 1 && dab.mode != kModeSmooth) {
    applyInRuns(dab, mesh, drawn);
  } else if (lanes == 1) {
    prepare(0);
    applyHolds(dab, mesh, lanes_[0], drawn);
  } else if (apart) {
    // Room for every member a lane's cells file: the lanes' held counts are not known yet.
    makeLaneRoom(record, lanes, [this](unsigned k) { return laneMembers_[k]; });
    const auto join = [&](unsigned part) { joinLanes(record, lanes, part); };
    if (dab.mode != kModeSmooth) {
      // Without means, a lane reads nothing another lane writes: each prepares and applies its
      // cells in one go, in one thread's caches.
      pool_->run({{lanes,
                   [&](unsigned k) {
                     prepare(k);
                     applyHoldsApart(dab, record, lanes_[k]);
                   }},
                  {kJoinParts, join}});
    } else {
      // Smoothing reads the neighbours' snapshot positions: every mean is taken before any
      // vertex moves.
      pool_->run({{lanes, prepare},
                  {lanes, [&](unsigned k) { applyHoldsApart(dab, record, lanes_[k]); }},
                  {kJoinParts, join}});
    }
    for (unsigned k = 0; k < lanes; ++k) drawn.merge(lanes_[k].writes.drawn);
  } else {
    pool_->run(lanes, prepare);
    for (unsigned k = 0; k < lanes; ++k) applyHolds(dab, mesh, lanes_[k], drawn);
  }
  for (const int32_t v : leftCell_) grid_.moved(v, record.worldPoints[unsigned(v)]);
  refiledRecord_ = &record;
  refiledMoves_ = record.moveCount();
}

// Without means, no vertex reads another's position: runs of cells are tested, weighed and
// applied one after another while their members are still in the caches. The holds and the
// moves come in the same order as from one run over every cell.
void STDabRunner::applyInRuns(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn) {
  constexpr std::size_t kRunMembers = 256;
  Lane& lane = lanes_[0];
  std::size_t first = 0, members = 0;
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    members += grid_.members(cells_[c].bucket).size();
    if (members < kRunMembers && c + 1 < cells_.size()) continue;
    prepareLane(dab, *mesh.record, first, c + 1, lane);
    applyHolds(dab, mesh, lane, drawn);
    first = c + 1;
    members = 0;
  }
}

// Reads only the grid, the dab and the record's snapshot positions, so lanes run side by side.
void STDabRunner::prepareLane(const STDab& dab, const STPSMeshData& record, std::size_t first,
                              std::size_t end, Lane& lane) {
  lane.held.clear();
  lane.holdCentre.clear();
  lane.holdSquare.clear();
  const double reach2 = squaredReach(dab.radius);
  for (std::size_t c = first; c < end; ++c) findHolds(dab, cells_[c], reach2, lane);
  weighHolds(dab, lane);
  if (dab.mode == kModeSmooth) takeMeans(record, lane);
}

// The members of one cell against the centres whose ball meets it, in centre order: the box
// c ± r, then the squared distance. Nothing has moved yet in this dab, so the positions the
// grid files are the dab's snapshot.
void STDabRunner::findHolds(const STDab& dab, const DabCell& cell, double reach2, Lane& lane) {
  const std::span<const STPointGrid::Member> members = grid_.members(cell.bucket);
  // Room for every member to be held by every centre of the cell; the lists are cut back to
  // what was held at the end. A hold is written in any case and kept only when inside, so the
  // rim costs no mispredicted branches.
  const std::size_t count = members.size();
  const std::size_t centreCount = std::size_t(std::popcount(cell.centres));
  const std::size_t heldBefore = lane.held.size(), holdsBefore = lane.holdCentre.size();
  lane.held.resize(heldBefore + count);
  lane.holdCentre.resize(holdsBefore + count * centreCount);
  lane.holdSquare.resize(holdsBefore + count * centreCount);
  Held* held = lane.held.data() + heldBefore;
  int32_t* holdCentre = lane.holdCentre.data();
  double* holdSquare = lane.holdSquare.data();
  std::size_t heldCount = 0, holdCount = holdsBefore;
  const double r = dab.radius;
  if (centreCount == 1) {
    // One centre: its box stays in registers for the whole cell.
    const int j = std::countr_zero(cell.centres);
    const MPoint& c = dab.centres[std::size_t(j)].point;
    const double cx = c.x, cy = c.y, cz = c.z;
    const double x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r, z0 = cz - r, z1 = cz + r;
    for (uint32_t slot = 0; slot < count; ++slot) {
      const STPointGrid::Member& p = members[slot];
      const double x = p.x - cx, y = p.y - cy, z = p.z - cz;
      const double sq = x * x + y * y + z * z;
      const bool inside = (p.x >= x0) & (p.x <= x1) & (p.y >= y0) & (p.y <= y1) & (p.z >= z0) &
                          (p.z <= z1) & (sq <= reach2);
      holdCentre[holdCount] = j;
      holdSquare[holdCount] = sq;
      held[heldCount] = {p.v, cell.bucket, slot, uint32_t(holdCount)};
      holdCount += inside;
      heldCount += inside;
    }
  } else {
    for (uint32_t slot = 0; slot < count; ++slot) {
      const STPointGrid::Member& p = members[slot];
      const std::size_t first = holdCount;
      for (uint32_t centres = cell.centres; centres != 0; centres &= centres - 1) {
        const int j = std::countr_zero(centres);
        const MPoint& c = dab.centres[std::size_t(j)].point;
        const double x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
        const double sq = x * x + y * y + z * z;
        const bool inside = (p.x >= c.x - r) & (p.x <= c.x + r) & (p.y >= c.y - r) &
                            (p.y <= c.y + r) & (p.z >= c.z - r) & (p.z <= c.z + r) & (sq <= reach2);
        holdCentre[holdCount] = j;
        holdSquare[holdCount] = sq;
        holdCount += inside;
      }
      held[heldCount] = {p.v, cell.bucket, slot, uint32_t(first)};
      heldCount += holdCount != first;
    }
  }
  lane.held.resize(heldBefore + heldCount);
  lane.holdCentre.resize(holdCount);
  lane.holdSquare.resize(holdCount);
}

// The falloff of every hold at its normalised distance, in one pass so that the roots and
// divisions of many holds overlap.
void STDabRunner::weighHolds(const STDab& dab, Lane& lane) {
  const std::size_t n = lane.holdSquare.size();
  lane.holds.resize(n);
  // The distances go in place of the squares, which nothing reads afterwards.
  double* t = lane.holdSquare.data();
  normalisedDistances(t, n, dab.radius, t);
  const int32_t* centre = lane.holdCentre.data();
  STCentreHold* holds = lane.holds.data();
  for (std::size_t k = 0; k < n; ++k) {
    float f = 1.0f;
    dab.falloff.valueAt(float(t[k]), f);
    holds[k] = {centre[k], f};
  }
}

// The neighbour mean of every held vertex, before any of them moves: the positions are still
// the dab's snapshot.
void STDabRunner::takeMeans(const STPSMeshData& record, Lane& lane) {
  lane.means.clear();
  const MPoint* world = record.worldPoints.data();
  const auto at = [world](int i) -> const MPoint& { return world[i]; };
  for (const Held& h : lane.held)
    lane.means.push_back(neighbourMean(world[h.v], record.connectedVertices[std::size_t(h.v)], at));
}

// Each held vertex with its holds, in order; a vertex that stays in its cell is updated there
// at once, one that left it waits to be refiled.
template <class Mesh>
void STDabRunner::applyLane(const STDab& dab, const Mesh& mesh, const Lane& lane, STDabDrawn& drawn,
                            std::vector<int32_t>& leftCell) {
  const std::vector<Held>& held = lane.held;
  const std::size_t n = held.size();
  const STCentreHold* holds = lane.holds.data();
  const uint32_t holdCount = uint32_t(lane.holds.size());
  const bool smooth = dab.mode == kModeSmooth;
  for (std::size_t k = 0; k < n; ++k) {
    const Held& h = held[k];
    const uint32_t end = k + 1 < n ? held[k + 1].firstHold : holdCount;
    MPoint to;
    const STPointGrid::Member& m = grid_.members(h.bucket)[h.slot];
    if (!applyDabToHeldVertex(dab, mesh, h.v, MPoint(m.x, m.y, m.z),
                              std::span<const STCentreHold>(holds + h.firstHold, end - h.firstHold),
                              drawn, smooth ? &lane.means[k] : nullptr, to))
      continue;
    if (to.w == 1.0 && grid_.filesUnder(h.bucket, to))
      grid_.movedWithinCell(h.bucket, h.slot, to);
    else
      leftCell.push_back(h.v);
  }
}

void STDabRunner::applyHolds(const STDab& dab, const STDabMesh& mesh, const Lane& lane,
                             STDabDrawn& drawn) {
  applyLane(dab, mesh, lane, drawn, leftCell_);
}

// Each lane's previous positions go to its own run of places, at least as many as it holds
// vertices, so the lanes never share a list while they run. Lists joined in lane order are the
// lists a run on one thread leaves.
template <class Places>
void STDabRunner::makeLaneRoom(STPSMeshData& record, unsigned lanes, Places&& places) {
  std::size_t total = 0;
  for (unsigned k = 0; k < lanes; ++k) total += places(k);
  std::size_t at = record.prevWorldPoints.makeRoom(total);
  for (unsigned k = 0; k < lanes; ++k) {
    lanes_[k].writes.keptAt = at;
    at += places(k);
  }
}

// Each part joins other lists, so the parts run side by side: the accumulation, the marks,
// the selection, the displacements (taken over whole: the lanes' lists stay in their threads'
// caches), the moves, the mask bits, and the refiles of the vertices that left their cell (in
// one-thread order, which the order of the cells' members depends on).
void STDabRunner::joinLanes(STPSMeshData& record, unsigned lanes, unsigned part) {
  for (unsigned k = 0; k < lanes; ++k) {
    STDabLaneWrites& w = lanes_[k].writes;
    switch (part) {
      case 0: record.accumulation.noteWritten(w.accumulation); break;
      case 1: record.touched.noteWritten(w.touched); break;
      case 2: record.vertices.noteMarked(w.selected); break;
      case 3: record.vertexDisplacements.adopt(w.displacements, w.displacementValues); break;
      case 4: record.takeMoves(w.moves); break;
      case 5:
        for (std::size_t i = 0; i < w.maskBitIds.size(); ++i)
          record.maskBits[std::size_t(w.maskBitIds[i])] = w.maskBitValues[i] != 0;
        break;
      default:
        for (const int32_t v : w.leftCell) grid_.moved(v, record.worldPoints[unsigned(v)]);
        break;
    }
  }
}

// As applyHolds, through the lane's view of the record; the lane's cells are its own, so it
// updates their members in place.
void STDabRunner::applyHoldsApart(const STDab& dab, STPSMeshData& record, Lane& lane) {
  STDabLaneWrites& w = lane.writes;
  const std::size_t keptAt = w.keptAt;
  w.clear();
  w.keptAt = keptAt;
  applyLane(dab, LaneMesh{&record, &w, laneEpoch_}, lane, w.drawn, w.leftCell);
}
