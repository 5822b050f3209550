// MRampAttribute: a curve ramp stored on a node as a multi compound attribute NAME[i] with
// children NAME_Position, NAME_FloatValue and NAME_Interp.
//
// Evaluation (getValueAtPosition): the entries are taken in order of position (entries at the
// same position in order of their index). No entries give 0; one entry gives its value
// everywhere. At or before the first position the value is the first entry's; at or after the
// last position it is the last entry's. Between two neighbouring entries the left entry's
// interpolation decides: kNone holds the left value, kLinear blends linearly, kSmooth blends
// with the smoothstep curve 3u² − 2u³ (zero slope at both entries), kSpline follows a uniform
// Catmull-Rom spline through the values of the entries before and after (the end values are
// repeated past the ends). An unknown interpolation code blends linearly.
#pragma once

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class MRampAttribute {
 public:
  enum MInterpolation { kNone = 0, kLinear = 1, kSmooth = 2, kSpline = 3 };

  MRampAttribute() = default;
  // The ramp behind a ramp plug, or behind `attribute` of `node`. Fails (and stays unbound)
  // for anything that is not a curve ramp.
  explicit MRampAttribute(const MPlug& plug, MStatus* status = nullptr);
  MRampAttribute(const MObject& node, const MObject& attribute, MStatus* status = nullptr);

  // A new curve ramp attribute, to be added to a node type or a node.
  static MObject createCurveRamp(const MString& attrLongName, const MString& attrShortName,
                                 MStatus* status = nullptr);

  bool isCurveRamp(MStatus* status = nullptr) const { return !plug_.isNull(); }
  bool isColorRamp(MStatus* status = nullptr) const { return false; }

  unsigned int getNumEntries(MStatus* status = nullptr);
  // The entries in index order: their indices, positions, values and interpolation codes.
  void getEntries(MIntArray& indexes, MFloatArray& positions, MFloatArray& values,
                  MIntArray& interps, MStatus* status = nullptr);
  // Appends entries after the highest index. The three arrays must have the same length, the
  // numbers must be finite and the codes 0..3; otherwise nothing is added (kInvalidParameter).
  void addEntries(MFloatArray& positions, MFloatArray& values, MIntArray& interps,
                  MStatus* status = nullptr);
  // Deletes the entries with those indices; an index that is not an entry fails and deletes
  // nothing.
  void deleteEntries(MIntArray& indexes, MStatus* status = nullptr);
  // Change one entry, by index; a missing index or a non-finite number fails.
  void setValueAtIndex(float value, unsigned int index, MStatus* status = nullptr);
  void setPositionAtIndex(float position, unsigned int index, MStatus* status = nullptr);
  void setInterpolationAtIndex(MInterpolation interp, unsigned int index,
                               MStatus* status = nullptr);
  // The ramp's value at `position` (see above).
  void getValueAtPosition(float position, float& value, MStatus* status = nullptr);

  const MPlug& plug() const { return plug_; }

 private:
  MPlug plug_;
};
