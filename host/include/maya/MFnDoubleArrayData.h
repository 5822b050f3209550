// MFnDoubleArrayData: double-array data objects (MFn::kDoubleArrayData).
#pragma once

#include <maya/MDoubleArray.h>
#include <maya/MFnData.h>

// Wraps a data object of doubles, attached through the constructor or made by create, so that its
// values can be read out, replaced as a whole or counted.
class MFnDoubleArrayData : public MFnData {
 public:
  MFnDoubleArrayData() = default;
  explicit MFnDoubleArrayData(const MObject& data, MStatus* status = nullptr) {
    attach(data, status);
  }
  MFn::Type type() const override { return MFn::kDoubleArrayData; }

  MObject create(const MDoubleArray& values, MStatus* status = nullptr);
  // Delegates with an empty array, so the values start at length zero.
  MObject create(MStatus* status = nullptr) { return create(MDoubleArray(), status); }
  MDoubleArray array(MStatus* status = nullptr) const;
  MStatus copyTo(MDoubleArray& values) const;
  MStatus set(const MDoubleArray& values);
  unsigned int length(MStatus* status = nullptr) const;
};
