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

  const STPointGrid& grid() const { return grid_; }

 private:
  void gather(const STDab& dab, const STPSMeshData& record);

  STPointGrid grid_;
  std::vector<uint32_t> seen_;  // per vertex: the dab that last gathered it
  uint32_t dabNumber_ = 0;
  std::vector<int> candidates_;
};
