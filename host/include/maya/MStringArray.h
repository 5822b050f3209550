// MStringArray: an array of MString.
#pragma once

#include <maya/MString.h>
#include <maya/MValueArray.h>

// Stores strings by value, adding append overloads over the shared array body.
class MStringArray : public host::detail::ValueArray<MString> {
 public:
  using ValueArray::ValueArray;
  MStringArray() = default;
  MStatus append(const MString& s) { return ValueArray::append(s); }
  // A null pointer appends an empty string.
  MStatus append(const char* s) { return ValueArray::append(MString(s)); }
};
