// MFnIntArrayData: integer-array data objects (MFn::kIntArrayData), e.g. the values of an
// Int32Array attribute.
#pragma once

#include <maya/MFnData.h>
#include <maya/MIntArray.h>

class MFnIntArrayData : public MFnData {
 public:
  MFnIntArrayData() = default;
  explicit MFnIntArrayData(const MObject& data, MStatus* status = nullptr) { attach(data, status); }
  MFn::Type type() const override { return MFn::kIntArrayData; }

  // A new data object holding a copy of `values`, attached to this function set.
  MObject create(const MIntArray& values, MStatus* status = nullptr);
  MObject create(MStatus* status = nullptr) { return create(MIntArray(), status); }
  // A copy of the values.
  MIntArray array(MStatus* status = nullptr) const;
  MStatus copyTo(MIntArray& values) const;
  MStatus set(const MIntArray& values);
  unsigned int length(MStatus* status = nullptr) const;
};
