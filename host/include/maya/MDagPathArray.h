// MDagPathArray: an ordered list of DAG paths.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MValueArray.h>

class MDagPathArray : public host::detail::ValueArray<MDagPath> {
 public:
  using ValueArray::ValueArray;
  MDagPathArray() = default;
};
