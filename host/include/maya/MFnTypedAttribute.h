// MFnTypedAttribute: attributes holding a data object or string (MFnData::kString, kIntArray,
// kMesh ...).
#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>

class MFnTypedAttribute : public MFnAttribute {
 public:
  MFnTypedAttribute() = default;
  explicit MFnTypedAttribute(const MObject& attribute, MStatus* status = nullptr) {
    attach(attribute, status);
  }
  MFn::Type type() const override { return MFn::kTypedAttribute; }

  // A new attribute (readable, writable, storable, connectable) attached to this function set.
  // Fails for an invalid name (letters, digits and underscores, not starting with a digit).
  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type,
                 const MObject& defaultData = MObject::kNullObj, MStatus* status = nullptr);
  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type,
                 MStatus* status) {
    return create(fullName, briefName, type, MObject::kNullObj, status);
  }
  MFnData::Type attrType(MStatus* status = nullptr) const;
  MStatus getDefault(MObject& defaultData);
  MStatus setDefault(const MObject& defaultData);
};
