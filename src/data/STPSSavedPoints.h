// STPSSavedPoints: the positions some vertices had before they last moved, held only for the
// vertices that moved since the last clear. A mesh record reads a vertex's previous world
// position from here when it moved, and from its current positions otherwise, so taking a
// "previous positions" snapshot costs what moved instead of a copy of every position. A clear
// costs nothing per vertex: each vertex's slot carries the clear generation it was saved in.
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
    const Slot s = slotOf_[v];
    return s.generation == generation_ ? &saved_[s.index] : nullptr;
  }
  // Keeps `before` as v's previous position unless one is kept already (the first move after a
  // clear is the one that counts).
  void keep(std::size_t v, const MPoint& before) {
    Slot& s = slotOf_[v];
    if (s.generation == generation_) return;
    if (count_ == saved_.size()) saved_.emplace_back();
    s = Slot{uint32_t(count_), generation_};
    saved_[count_++] = before;
    ids_.push_back(int32_t(v));
  }
  // Room for n more saved positions, for threads keeping disjoint vertices side by side:
  // returns the place of the first; keepAt() fills places of the room, noteKept() lists the
  // vertices kept that way, in a fixed order, once every thread is done.
  std::size_t makeRoom(std::size_t n) {
    const std::size_t first = count_;
    count_ += n;
    if (saved_.size() < count_) saved_.resize(count_);
    return first;
  }
  // keep() at place `at` of a room; true when `before` was kept (v had no saved position).
  bool keepAt(std::size_t v, const MPoint& before, std::size_t at) {
    Slot& s = slotOf_[v];
    if (s.generation == generation_) return false;
    s = Slot{uint32_t(at), generation_};
    saved_[at] = before;
    return true;
  }
  void noteKept(std::span<const int32_t> ids) { ids_.insert(ids_.end(), ids.begin(), ids.end()); }
  // Forgets every saved position.
  void clear();
  // The vertices with a saved position, in the order they were saved.
  std::span<const int32_t> vertices() const { return ids_; }

  std::size_t heapBytes() const {
    return slotOf_.capacity() * sizeof(Slot) + saved_.capacity() * sizeof(MPoint) +
           ids_.capacity() * sizeof(int32_t);
  }

 private:
  struct Slot {
    uint32_t index;       // in saved_
    uint32_t generation;  // the clear generation it was saved in
  };
  uint32_t generation_ = 1;
  std::vector<Slot> slotOf_;
  // Saved positions in places [0, count_); places past it are kept from earlier clears so that
  // reusing them costs nothing.
  std::vector<MPoint> saved_;
  std::size_t count_ = 0;
  std::vector<int32_t> ids_;
};
