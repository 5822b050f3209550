// MFnNumericAttribute: attributes holding a number (bool, short, int, float, double) or a
// compound of two or three numbers (k3Double ...).
#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

class MFnNumericAttribute : public MFnAttribute {
 public:
  MFnNumericAttribute() = default;
  explicit MFnNumericAttribute(const MObject& attribute, MStatus* status = nullptr) {
    attach(attribute, status);
  }
  MFn::Type type() const override { return MFn::kNumericAttribute; }

  // A new attribute attached to this function set; k2*/k3* types make a compound whose
  // children are named NAME0/NAME1/NAME2 (NAMEX/NAMEY/NAMEZ for k3Double/k3Float).
  MObject create(const MString& fullName, const MString& briefName, MFnNumericData::Type type,
                 double defaultValue = 0.0, MStatus* status = nullptr);
  MFnNumericData::Type unitType(MStatus* status = nullptr) const;

  MStatus setDefault(bool value) { return setDefault(value ? 1.0 : 0.0); }
  MStatus setDefault(int value) { return setDefault(static_cast<double>(value)); }
  MStatus setDefault(float value) { return setDefault(static_cast<double>(value)); }
  MStatus setDefault(double value);
  MStatus getDefault(double& value) const;
  // Limits are recorded for the interface; values are not clamped.
  MStatus setMin(double value);
  MStatus setMax(double value);
  MStatus setSoftMin(double value) { return object_.isNull() ? MStatus(MS::kFailure) : MStatus(); }
  MStatus setSoftMax(double value) { return object_.isNull() ? MStatus(MS::kFailure) : MStatus(); }
  bool hasMin() const;
  bool hasMax() const;
  MStatus getMin(double& value) const;
  MStatus getMax(double& value) const;
};
