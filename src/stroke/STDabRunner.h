// Running a dab over a mesh record: the full scan over every vertex (the reference), and the
// indexed run that visits only the vertices near a centre. Both leave the record byte for
// byte alike; the record itself keeps the cost of its snapshot and resets to what moved.
#pragma once

#include <cstdint>
#include <vector>

#include "data/STPSMeshData.h"
#include "stroke/STDab.h"
#include "stroke/STPointGrid.h"

// The reference: a fresh snapshot and zero displacements, then every vertex in id order.
STDabDrawn runDabFullScan(const STDab& dab, STPSMeshData& record);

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

 private:
  void gather(const MPointArray& centres, double radius);
  void refileMoved(const STPSMeshData& record);
  // The staged run of a dab over the candidates: brush tests, falloffs, then each vertex.
  bool findHolds(const STDab& dab);
  void weighHolds(const STDab& dab);
  void applyHolds(const STDab& dab, const STDabMesh& mesh, STDabDrawn& drawn);
  void takeMeans(const STPSMeshData& record);

  STPointGrid grid_;
  std::vector<uint32_t> seen_;  // per vertex: the dab that last gathered it
  uint32_t dabNumber_ = 0;
  std::vector<STPointGrid::Member> candidates_;  // with their positions at the gathering
  // The record and its move count up to which the grid has followed every move.
  const STPSMeshData* refiledRecord_ = nullptr;
  uint64_t refiledMoves_ = 0;
  MPointArray centres_;
  // The holds of the current dab: (vertex, centre) pairs whose brush test passed.
  std::vector<int> holdVertex_;
  std::vector<int> holdCentre_;
  std::vector<double> holdSquare_;
  std::vector<float> holdFalloff_;
  std::vector<MVector> means_;  // per held vertex, in order, for smoothing
};
