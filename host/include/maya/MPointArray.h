// MPointArray: an array of MPoint.
#pragma once

#include <maya/MPoint.h>
#include <maya/MValueArray.h>

// Adds to the shared value array overloads that build an MPoint from a vector, separate
// coordinates or four numbers and pass it to the base; without the using declarations they would
// hide the base's own append, get and set.
class MPointArray : public host::detail::ValueArray<MPoint> {
 public:
  using ValueArray::ValueArray;
  MPointArray() = default;
  MPointArray(const double src[][4], unsigned int count);
  MPointArray(const float src[][4], unsigned int count);

  using ValueArray::append;
  using ValueArray::get;
  using ValueArray::set;
  MStatus append(const MVector& v) { return ValueArray::append(MPoint(v)); }
  MStatus append(double x, double y, double z = 0.0, double w = 1.0) {
    return ValueArray::append(MPoint(x, y, z, w));
  }
  // The index comes first here but last in the pointer overloads: set(3, 1.0, 2.0) stores (1, 2,
  // 0, 1) at index 3.
  MStatus set(unsigned int index, double x, double y, double z = 0.0, double w = 1.0) {
    return ValueArray::set(MPoint(x, y, z, w), index);
  }
  MStatus set(const double p[4], unsigned int index) { return ValueArray::set(MPoint(p), index); }
  MStatus set(const float p[4], unsigned int index) { return ValueArray::set(MPoint(p), index); }
  MStatus get(double dest[][4]) const;
  MStatus get(float dest[][4]) const;
};
