// STPSSavedPoints: the positions some vertices had before they last moved, held only for the
// vertices that moved since the last clear. A mesh record reads a vertex's previous world
// position from here when it moved, and from its current positions otherwise, so taking a
// "previous positions" snapshot costs what moved instead of a copy of every position.
#pragma once

#include <maya/MPoint.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class STPSSavedPoints {
 public:
  // n vertices, none saved.
  void assign(std::size_t n);
  std::size_t size() const { return slotOf_.size(); }

  // The saved position of vertex v, or null when v did not move since the last clear.
  const MPoint* find(std::size_t v) const {
    const uint32_t slot = slotOf_[v];
    return slot == 0 ? nullptr : &saved_[slot - 1];
  }
  // Keeps `before` as v's previous position unless one is kept already (the first move after a
  // clear is the one that counts).
  void keep(std::size_t v, const MPoint& before) {
    uint32_t& slot = slotOf_[v];
    if (slot != 0) return;
    saved_.push_back(before);
    ids_.push_back(int32_t(v));
    slot = uint32_t(saved_.size());
  }
  // Forgets every saved position; costs the number saved.
  void clear();
  // The vertices with a saved position, in the order they were saved.
  std::span<const int32_t> vertices() const { return ids_; }

  std::size_t heapBytes() const {
    return slotOf_.capacity() * sizeof(uint32_t) + saved_.capacity() * sizeof(MPoint) +
           ids_.capacity() * sizeof(int32_t);
  }

 private:
  std::vector<uint32_t> slotOf_;  // 0: not saved; k: saved_[k - 1]
  std::vector<MPoint> saved_;
  std::vector<int32_t> ids_;
};
