// MDoubleArray: an array of double.
#pragma once

#include <maya/MValueArray.h>

class MDoubleArray : public host::detail::ValueArray<double> {
 public:
  using ValueArray::ValueArray;
  MDoubleArray() = default;
};
