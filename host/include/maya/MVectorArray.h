// MVectorArray: an array of MVector.
#pragma once

#include <maya/MValueArray.h>
#include <maya/MVector.h>

// Extends the MVector value array with overloads that exchange plain C triples of double or float.
class MVectorArray : public host::detail::ValueArray<MVector> {
 public:
  using ValueArray::ValueArray;
  MVectorArray() = default;
  MVectorArray(const double src[][3], unsigned int count);
  MVectorArray(const float src[][3], unsigned int count);

  using ValueArray::get;
  using ValueArray::set;
  // Builds an MVector and forwards to the base set; the using lines keep the base overloads
  // visible.
  MStatus set(const double v[3], unsigned int index) { return ValueArray::set(MVector(v), index); }
  MStatus set(const float v[3], unsigned int index) { return ValueArray::set(MVector(v), index); }
  MStatus get(double dest[][3]) const;
  MStatus get(float dest[][3]) const;
};
