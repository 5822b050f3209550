// Running a dab over a mesh record: the full scan over every vertex (the reference), and the
// indexed run that visits only the vertices near a centre. Both leave the record byte for
// byte alike; the record itself keeps the cost of its snapshot and resets to what moved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/STPSMeshData.h"
#include "stroke/STDab.h"
#include "stroke/STPointGrid.h"
#include "util/VTWorkerPool.h"

// The reference: a fresh snapshot and zero displacements, then every vertex in id order.
STDabDrawn runDabFullScan(const STDab& dab, STPSMeshData& record);

// What one lane of a dab applied apart from the others leaves to add to the record and the
// grid afterwards, lanes in order: the entries each list of the record first took, the moves,
// the vectors drawn and the vertices that left their cell.
struct STDabLaneWrites {
  std::vector<int32_t> accumulation, touched, selected, displacements, leftCell;
  std::vector<MVector> displacementValues;  // beside `displacements`
  // Mask bits the lane set, in order (the record's bits share words across lanes, so they are
  // written once every lane is done).
  std::vector<int32_t> maskBitIds;
  std::vector<uint8_t> maskBitValues;
  STPSMeshData::MoveLog moves;
  std::size_t keptAt = 0;  // the lane's first place in the room for previous positions
  STDabDrawn drawn;
  void clear();
};

// The indexed run, kept per mesh record. Vertices moved through the record's moveVertex are
// refiled at the next dab; `beginStroke` refiles every vertex whose cell changed otherwise
// (a record update, an undo step).
class STDabRunner {
 public:
  void beginStroke(const STPSMeshData& record, double radius);
  STDabDrawn run(const STDab& dab, STPSMeshData& record);

  // Calls visit(v) once for every vertex inside the box of some centre (radius `radius`),
  // refiling what moved since the record's last snapshot first.
  template <class Visit>
  void forEachCandidate(const STPSMeshData& record, const MPointArray& centres, double radius,
                        Visit&& visit) {
    refileMoved(record);
    gather(centres, radius);
    for (const STPointGrid::Member& e : candidates_) visit(int(e.v));
  }

  // Refiles the vertices the record saw move since its last snapshot.
  void refile(const STPSMeshData& record) { refileMoved(record); }

  const STPointGrid& grid() const { return grid_; }

  // Threads inside one dab: `threads` counts the calling thread (1: everything on it), and a
  // dab whose listed cells file fewer than `minMembers` vertices stays on one thread. Results
  // do not depend on either. The thread count starts at VTWorkerPool::dabThreads().
  void setThreading(unsigned threads, std::size_t minMembers);
  static constexpr std::size_t kDefaultMinMembers = 4096;

 private:
  void gather(const MPointArray& centres, double radius);
  void refileMoved(const STPSMeshData& record);
  // The staged run of a dab over the grid: the cells near the centres, the brush tests of
  // their members, the falloffs, the neighbour means for smoothing, then each held vertex.
  struct DabCell {
    int32_t bucket;
    uint32_t centres;
  };
  bool listCells(const STDab& dab);
  void runOverCells(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn);
  // The held vertices of one run of cells, in the order found: where the grid files each (with
  // its snapshot position) and its first hold; holds of one vertex are consecutive, in centre
  // order. Lanes of consecutive runs of cells, taken in order, are the dab's holds in order.
  struct Held {
    int32_t v;
    int32_t bucket;
    uint32_t slot;
    uint32_t firstHold;
  };
  struct alignas(64) Lane {  // apart from its neighbours' lines, as threads fill them
    std::vector<Held> held;
    std::vector<int32_t> holdCentre;
    std::vector<double> holdSquare;
    std::vector<STCentreHold> holds;  // each hold's centre and falloff, as the kernel takes them
    std::vector<MVector> means;       // per held vertex, for smoothing
    STDabLaneWrites writes;
  };
  // One thread, no smoothing: runs of cells prepared and applied one after another.
  void applyInRuns(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn);
  // Holds, falloffs and (for smoothing) means of cells [first, end) into `lane`.
  void prepareLane(const STDab& dab, const STPSMeshData& record, std::size_t first, std::size_t end,
                   Lane& lane);
  void findHolds(const STDab& dab, const DabCell& cell, double reach2, Lane& lane);
  void weighHolds(const STDab& dab, Lane& lane);
  void takeMeans(const STPSMeshData& record, Lane& lane);
  void applyHolds(const STDab& dab, const STDabMesh& mesh, const Lane& lane, STDabDrawn& drawn);
  // The held vertices of one lane, its writes to the record's lists and the grid kept apart.
  void applyHoldsApart(const STDab& dab, STPSMeshData& record, Lane& lane);
  // Both of them: the lane's held vertices through `mesh` (the record or a lane's view of it),
  // the vertices that left their cell noted in `leftCell`.
  template <class Mesh>
  void applyLane(const STDab& dab, const Mesh& mesh, const Lane& lane, STDabDrawn& drawn,
                 std::vector<int32_t>& leftCell);
  // Room for each lane's previous positions: `places(k)` for lane k, lanes one after another.
  template <class Places>
  void makeLaneRoom(STPSMeshData& record, unsigned lanes, Places&& places);
  // Part `part` (below kJoinParts) of adding the lanes' writes to the record and refiling what
  // left its cell, in lane order.
  static constexpr unsigned kJoinParts = 7;
  void joinLanes(STPSMeshData& record, unsigned lanes, unsigned part);
  // How many lanes the dab's listed cells are worth, and where each lane's run of cells ends.
  unsigned splitCells();
  // The plain run over the box candidates, for grids holding points that are not Cartesian.
  void runOverCandidates(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn);

  STPointGrid grid_;
  std::vector<uint32_t> seen_;  // per vertex: the gathering that last took it
  uint32_t dabNumber_ = 0;
  std::vector<STPointGrid::Member> candidates_;  // with their positions at the gathering
  // The record and its move count up to which the grid has followed every move.
  const STPSMeshData* refiledRecord_ = nullptr;
  uint64_t refiledMoves_ = 0;
  MPointArray centres_;
  // The cells of the current dab, each once, with the centres whose ball meets it (bit j for
  // centre j), and per bucket its place in that list plus one (0: not listed).
  std::vector<DabCell> cells_;
  std::vector<uint32_t> cellPlace_;
  std::vector<int32_t> nearBall_;
  std::vector<Lane> lanes_;
  std::vector<std::size_t> laneEnd_;      // per lane: the end of its run of cells
  std::vector<std::size_t> laneMembers_;  // per lane: the members its cells file
  std::vector<int32_t> leftCell_;         // vertices the dab moved into another cell
  uint32_t laneEpoch_ = 0;                // the record's reach epoch for the lanes' marks
  unsigned threads_ = VTWorkerPool::dabThreads();
  std::size_t minMembers_ = kDefaultMinMembers;
  std::unique_ptr<VTWorkerPool> pool_;  // made at the first dab worth more than one lane
};
