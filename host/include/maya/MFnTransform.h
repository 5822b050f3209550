// MFnTransform: a transform node's translation, rotation (radians here; the rotate attribute
// holds degrees), scale and pivots.
#pragma once

#include <maya/MEulerRotation.h>
#include <maya/MFnDagNode.h>
#include <maya/MPoint.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MFnTransform : public MFnDagNode {
 public:
  MFnTransform() = default;
  explicit MFnTransform(const MObject& node, MStatus* status = nullptr);
  explicit MFnTransform(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kTransform; }

  // kTransform / kObject: the local translate values; kWorld: where the local translation
  // lands in world space (through the parents' matrices).
  MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setTranslation(const MVector& vector, MSpace::Space space);
  MStatus translateBy(const MVector& vector, MSpace::Space space);

  // Euler angles in radians, XYZ order.
  MStatus getRotation(MEulerRotation& rotation) const;
  MStatus setRotation(const MEulerRotation& rotation);
  MStatus getScale(double scale[3]) const;
  MStatus setScale(const double scale[3]);

  MPoint rotatePivot(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setRotatePivot(const MPoint& point, MSpace::Space space, bool balance = true);
  MPoint scalePivot(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setScalePivot(const MPoint& point, MSpace::Space space, bool balance = true);
};
