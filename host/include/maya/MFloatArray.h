// MFloatArray: an array of float.
#pragma once

#include <maya/MValueArray.h>

class MFloatArray : public host::detail::ValueArray<float> {
 public:
  using ValueArray::ValueArray;
  MFloatArray() = default;
};
