// MFnMatrixAttribute: attributes holding a 4×4 matrix.
#pragma once

#include <maya/MFnAttribute.h>

// Creates matrix attributes, or attaches to an existing one through the constructor.
class MFnMatrixAttribute : public MFnAttribute {
 public:
  enum Type { kFloat, kDouble };

  MFnMatrixAttribute() = default;
  explicit MFnMatrixAttribute(const MObject& attribute, MStatus* status = nullptr) {
    attach(attribute, status);
  }
  MFn::Type type() const override { return MFn::kMatrixAttribute; }

  // A caller that passes a status must name the type too, since status comes after it.
  MObject create(const MString& fullName, const MString& briefName, Type type = kDouble,
                 MStatus* status = nullptr);
};
