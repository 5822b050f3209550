// MObjectArray: an ordered list of object handles.
#pragma once

#include <maya/MObject.h>
#include <maya/MValueArray.h>

class MObjectArray : public host::detail::ValueArray<MObject> {
 public:
  using ValueArray::ValueArray;
  MObjectArray() = default;
};
