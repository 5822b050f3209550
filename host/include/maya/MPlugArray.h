// MPlugArray: an ordered list of plugs.
#pragma once

#include <maya/MPlug.h>
#include <maya/MValueArray.h>

class MPlugArray : public host::detail::ValueArray<MPlug> {
 public:
  using ValueArray::ValueArray;
  MPlugArray() = default;
};
