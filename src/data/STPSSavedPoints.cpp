// Previous positions of the vertices that moved, kept until the next clear.
#include "data/STPSSavedPoints.h"

void STPSSavedPoints::assign(std::size_t n) {
  saved_.clear();
  count_ = 0;
  ids_.clear();
  slotOf_.assign(n, Slot{0, 0});
  generation_ = 1;
}

void STPSSavedPoints::clear() {
  count_ = 0;
  ids_.clear();
  if (++generation_ != 0) return;
  // The generation counter came round: the stale generations must not come back.
  for (Slot& s : slotOf_) s = Slot{0, 0};
  generation_ = 1;
}
