// MFnEnumAttribute: attributes holding one of a list of named values.
#pragma once

#include <maya/MFnAttribute.h>

class MFnEnumAttribute : public MFnAttribute {
 public:
  MFnEnumAttribute() = default;
  explicit MFnEnumAttribute(const MObject& attribute, MStatus* status = nullptr) {
    attach(attribute, status);
  }
  MFn::Type type() const override { return MFn::kEnumAttribute; }

  MObject create(const MString& fullName, const MString& briefName, short defaultValue = 0,
                 MStatus* status = nullptr);
  // Fails for a name or value already in the list.
  MStatus addField(const MString& name, short value);
  MString fieldName(short value, MStatus* status = nullptr) const;
  short fieldIndex(const MString& name, MStatus* status = nullptr) const;
  MStatus setDefault(short value);
};
