// MFloatPointArray: an array of MFloatPoint.
#pragma once

#include <maya/MFloatPoint.h>
#include <maya/MValueArray.h>

// Adds raw four-column arrays and loose components to the generic value array. The using
// declarations are needed because the overloads declared here would otherwise hide the base ones.
class MFloatPointArray : public host::detail::ValueArray<MFloatPoint> {
 public:
  using ValueArray::ValueArray;
  MFloatPointArray() = default;
  MFloatPointArray(const float src[][4], unsigned int count);
  MFloatPointArray(const double src[][4], unsigned int count);

  using ValueArray::append;
  using ValueArray::get;
  using ValueArray::set;
  MStatus append(float x, float y, float z = 0.0f, float w = 1.0f) {
    return ValueArray::append(MFloatPoint(x, y, z, w));
  }
  // The index comes first, unlike in the base call: set(2, 1, 5) stores (1, 5, 0, 1) at index 2.
  MStatus set(unsigned int index, float x, float y, float z = 0.0f, float w = 1.0f) {
    return ValueArray::set(MFloatPoint(x, y, z, w), index);
  }
  MStatus get(float dest[][4]) const;
  MStatus get(double dest[][4]) const;
};
