// Running a dab over a mesh record: the full scan over every vertex (the reference), and the
// indexed run that visits only the vertices near a centre and copies, zeroes and refiles only
// what the previous and the current dab touched. Both leave the record byte for byte alike.
#pragma once

#include <vector>

#include "data/STPSMeshData.h"
#include "stroke/STDab.h"
#include "stroke/STPointGrid.h"

// The reference: snapshot every position, zero every displacement, visit every vertex.
STDabDrawn runDabFullScan(const STDab& dab, STPSMeshData& record);

// The indexed run, kept per mesh record. Whatever else moves the record's world positions
// during a stroke tells it through noteMoved; at a stroke's first dab `beginStroke` refiles
// every vertex whose cell changed and forgets the lists of the previous stroke.
class STDabRunner {
 public:
  // Makes the index describe the record's positions now (vertex count, cells, lists).
  void beginStroke(STPSMeshData& record, double radius);
  STDabDrawn run(const STDab& dab, STPSMeshData& record);
  // Vertex v's world position changed (prevWorldPoints may now differ from it).
  void noteMoved(int v, const MPoint& world);
  // Brings prevWorldPoints back to worldPoints where they may differ.
  void syncSnapshot(STPSMeshData& record);

  const STPointGrid& grid() const { return grid_; }

 private:
  void gather(const STDab& dab, std::span<const MPoint> snapshot);
  void ensureGrid(STPSMeshData& record, double radius);

  STPointGrid grid_;
  std::vector<uint32_t> seen_;  // per vertex: the dab that last gathered it
  uint32_t dabNumber_ = 0;
  std::vector<int> candidates_;
  std::vector<int> dirty_;        // world differs (or may) from prevWorldPoints
  std::vector<uint8_t> isDirty_;  // per vertex
  std::vector<int> displaced_;    // vertexDisplacements entries the last dab wrote
};
