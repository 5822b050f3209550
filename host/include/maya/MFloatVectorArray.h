// MFloatVectorArray: an array of MFloatVector.
#pragma once

#include <maya/MFloatVector.h>
#include <maya/MValueArray.h>

// Extends the generic value array with copying from and to raw three-column arrays. The using
// declarations keep the base overloads visible beside those declared here.
class MFloatVectorArray : public host::detail::ValueArray<MFloatVector> {
 public:
  using ValueArray::ValueArray;
  MFloatVectorArray() = default;
  MFloatVectorArray(const float src[][3], unsigned int count);
  MFloatVectorArray(const double src[][3], unsigned int count);

  using ValueArray::get;
  using ValueArray::set;
  // Reads three floats from v, so it must point to at least that many.
  MStatus set(const float v[3], unsigned int index) {
    return ValueArray::set(MFloatVector(v), index);
  }
  MStatus get(float dest[][3]) const;
  MStatus get(double dest[][3]) const;
};
