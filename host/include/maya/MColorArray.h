// MColorArray: an array of MColor.
#pragma once

#include <maya/MColor.h>
#include <maya/MValueArray.h>

// Adds calls that take separate float components to the general value array, building an MColor
// and handing it to the base class.
class MColorArray : public host::detail::ValueArray<MColor> {
 public:
  using ValueArray::ValueArray;
  MColorArray() = default;
  MColorArray(const float src[][4], unsigned int count);

  using ValueArray::append;
  using ValueArray::get;
  using ValueArray::set;
  MStatus append(float r, float g, float b, float a = 1.0f) {
    return ValueArray::append(MColor(r, g, b, a));
  }
  MStatus set(unsigned int index, float r, float g, float b, float a = 1.0f) {
    // The base takes the value first and the index second, the reverse of this overload.
    return ValueArray::set(MColor(r, g, b, a), index);
  }
  MStatus get(float dest[][4]) const;
};
