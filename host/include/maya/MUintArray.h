// MUintArray: an array of unsigned int.
#pragma once

#include <maya/MValueArray.h>

class MUintArray : public host::detail::ValueArray<unsigned int> {
 public:
  using ValueArray::ValueArray;
  MUintArray() = default;
};
