// MIntArray: an array of int.
#pragma once

#include <maya/MValueArray.h>

class MIntArray : public host::detail::ValueArray<int> {
 public:
  using ValueArray::ValueArray;
  MIntArray() = default;
};
