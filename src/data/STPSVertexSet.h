// STPSVertexSet: the per-vertex brush records of one mesh. Every vertex reads as a default
// STPSVertex until it is edited; only edited vertices hold a record, and a reset forgets
// exactly those, so resetting after a stroke costs what the stroke touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/STPSVertex.h"

class STPSVertexSet {
 public:
  // n vertices, every one reading as a default record.
  void assign(std::size_t n);
  std::size_t size() const { return slotOf_.size(); }

  // The record of vertex v (v < size()): the default one when v was not edited since the
  // last reset. The reference is valid until the next edit or reset.
  const STPSVertex& operator[](std::size_t v) const {
    const uint32_t slot = slotOf_[v];
    return slot == 0 ? kDefault : records_[slot - 1];
  }
  // The record of vertex v for writing, made from the default on the first edit. The
  // reference is valid until the next edit of another vertex or the next reset.
  STPSVertex& edit(std::size_t v);
  bool edited(std::size_t v) const { return slotOf_[v] != 0; }

  // Every vertex reads as a default record again; costs the number of edited vertices.
  void reset();
  // The vertices edited since the last reset, in the order they were first edited.
  std::span<const int32_t> editedVertices() const { return editedIds_; }

  // Bytes held (index table and records).
  std::size_t heapBytes() const;

 private:
  static const STPSVertex kDefault;
  std::vector<uint32_t> slotOf_;  // 0: default; k: records_[k - 1]
  std::vector<STPSVertex> records_;
  std::vector<int32_t> editedIds_;  // vertex of records_[k]
};
