// STPSVertexSet: the per-vertex brush records of one mesh. Every vertex reads as a default
// STPSVertex until it is edited or marked selected; only edited vertices hold a full record, a
// vertex a dab merely marks holds none, and a reset forgets exactly those, so resetting after a
// stroke costs what the stroke touched.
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
  // last reset, the default one with `selected` set when it was only marked. The reference is
  // valid until the next edit or reset.
  const STPSVertex& operator[](std::size_t v) const {
    const uint32_t slot = slotOf_[v];
    if (slot == 0) return kDefault;
    if (slot == kMarkedOnly) return kMarked;
    return records_[slot - 1];
  }
  // The record of vertex v for writing, made from what v reads as on the first edit. The
  // reference is valid until the next edit of another vertex or the next reset.
  STPSVertex& edit(std::size_t v);
  // Sets `selected` on v's record without making a full record for it: what a dab leaves on
  // the vertices it reaches.
  void markSelected(std::size_t v) { markSelected(v, editedIds_); }
  // As markSelected(), but a first mark is noted in `firstMarks` instead of the set's own
  // list, for threads marking disjoint vertices; noteMarked() adds the lists afterwards.
  void markSelected(std::size_t v, std::vector<int32_t>& firstMarks) {
    uint32_t& slot = slotOf_[v];
    if (slot == 0) {
      slot = kMarkedOnly;
      firstMarks.push_back(int32_t(v));
    } else if (slot != kMarkedOnly) {
      records_[slot - 1].selected = true;
    }
  }
  void noteMarked(std::span<const int32_t> ids) {
    editedIds_.insert(editedIds_.end(), ids.begin(), ids.end());
  }
  bool edited(std::size_t v) const { return slotOf_[v] != 0; }
  // How many assigns, resets and edits the set has seen: while it stays, every mark made stays.
  uint64_t changeCount() const { return changes_; }

  // Every vertex reads as a default record again; costs the number of edited vertices.
  void reset();
  // The vertices edited or marked since the last reset, in the order they were first.
  std::span<const int32_t> editedVertices() const { return editedIds_; }

  // Bytes held (index table and records).
  std::size_t heapBytes() const;

 private:
  static constexpr uint32_t kMarkedOnly = UINT32_MAX;
  static const STPSVertex kDefault;
  static const STPSVertex kMarked;  // the default with `selected` set
  std::vector<uint32_t> slotOf_;    // 0: default; kMarkedOnly: kMarked; k: records_[k - 1]
  std::vector<STPSVertex> records_;
  std::vector<int32_t> editedIds_;  // every vertex whose slot is not 0, in first-edit order
  uint64_t changes_ = 0;
};
