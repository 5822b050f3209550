// Per-vertex brush records held only for the vertices a stroke edited.
#include "data/STPSVertexSet.h"

const STPSVertex STPSVertexSet::kDefault{};
const STPSVertex STPSVertexSet::kMarked = [] {
  STPSVertex r;
  r.selected = true;
  return r;
}();

void STPSVertexSet::assign(std::size_t n) {
  ++changes_;
  records_.clear();
  editedIds_.clear();
  slotOf_.assign(n, 0);
}

STPSVertex& STPSVertexSet::edit(std::size_t v) {
  ++changes_;  // the record may lose its selection through the reference
  uint32_t& slot = slotOf_[v];
  if (slot == 0 || slot == kMarkedOnly) {
    if (slot == 0) editedIds_.push_back(int32_t(v));
    records_.push_back(slot == 0 ? kDefault : kMarked);
    slot = uint32_t(records_.size());
  }
  return records_[slot - 1];
}

void STPSVertexSet::reset() {
  ++changes_;
  for (const int32_t v : editedIds_) slotOf_[std::size_t(v)] = 0;
  records_.clear();
  editedIds_.clear();
}

std::size_t STPSVertexSet::heapBytes() const {
  return slotOf_.capacity() * sizeof(uint32_t) + records_.capacity() * sizeof(STPSVertex) +
         editedIds_.capacity() * sizeof(int32_t);
}
