// MFnStringData: string data objects (MFn::kStringData).
#pragma once

#include <maya/MFnData.h>
#include <maya/MString.h>

// Wraps a string data object, attached through the constructor or made by create, for reading or
// replacing its text.
class MFnStringData : public MFnData {
 public:
  MFnStringData() = default;
  explicit MFnStringData(const MObject& data, MStatus* status = nullptr) { attach(data, status); }
  MFn::Type type() const override { return MFn::kStringData; }

  MObject create(const MString& text, MStatus* status = nullptr);
  // Delegates with a default MString; create(nullptr) also lands here, as the pointer needs no
  // class conversion.
  MObject create(MStatus* status = nullptr) { return create(MString(), status); }
  MString string(MStatus* status = nullptr) const;
  MStatus set(const MString& text);
};
