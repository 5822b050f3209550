// Previous positions of the vertices that moved, kept until the next clear.
#include "data/STPSSavedPoints.h"

void STPSSavedPoints::assign(std::size_t n) {
  saved_.clear();
  ids_.clear();
  slotOf_.assign(n, 0);
}

void STPSSavedPoints::clear() {
  for (const int32_t v : ids_) slotOf_[std::size_t(v)] = 0;
  saved_.clear();
  ids_.clear();
}
