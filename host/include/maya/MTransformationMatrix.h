// MTransformationMatrix: a transform kept as its components (scale, shear, pivots, rotation,
// translation). For row vectors it composes as
//   [-sp]·S·Sh·[sp]·[spt]·[-rp]·Ro·R·[rp]·[rpt]·T
// with sp/rp the scale and rotate pivots, spt/rpt their translations, Ro the rotation orientation
// and R the rotation.
//
// Spaces: kObject, kPreTransform and kTransform are one value, the transform's own space;
// kPostTransform and kWorld, which a standalone transform does not tell apart, are the space
// after it. Translation and scale read the same in every space. A pivot in the own space is the
// stored point; after the transform it is that point carried by the pivot's own translation and
// the translation T, i.e. where the pivot sits when the scale and rotation leave it in place.
// Rotations given in the own space apply before the current rotation, in the space after it
// they apply after it.
//
// A transform caches its matrix, so one object must not be read from several threads at once.
#pragma once

#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MQuaternion.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MTransformationMatrix {
 public:
  enum RotationOrder { kInvalid, kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX, kLast };

  MTransformationMatrix() = default;
  // Decomposes the matrix into scale, shear, rotation and translation (pivots at the origin).
  MTransformationMatrix(const MMatrix& m);

  MMatrix asMatrix() const;
  // The transform interpolated from identity (0) to this transform (1), component by component.
  MMatrix asMatrix(double percent) const;
  MMatrix asMatrixInverse() const;
  // [-sp]·S·Sh·[sp]·[spt]
  MMatrix asScaleMatrix() const;
  // [-rp]·Ro·R·[rp]·[rpt]
  MMatrix asRotateMatrix() const;

  // Translation T.
  MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setTranslation(const MVector& v, MSpace::Space space);
  MStatus addTranslation(const MVector& v, MSpace::Space space);

  // Scale S: three factors.
  MStatus getScale(double scale[3], MSpace::Space space) const;
  MStatus setScale(const double scale[3], MSpace::Space space);
  // Multiplies the current factors by these.
  MStatus addScale(const double scale[3], MSpace::Space space);

  // Shear Sh: xy, xz, yz.
  MStatus getShear(double shear[3], MSpace::Space space) const;
  MStatus setShear(const double shear[3], MSpace::Space space);
  MStatus addShear(const double shear[3], MSpace::Space space);

  // Rotation R.
  MQuaternion rotation() const;
  MEulerRotation eulerRotation() const;
  RotationOrder rotationOrder(MStatus* status = nullptr) const;
  MStatus getRotation(double rotation[3], RotationOrder& order) const;
  MStatus setRotation(const double rotation[3], RotationOrder order);
  MStatus getRotationQuaternion(double& x, double& y, double& z, double& w) const;
  MStatus setRotationQuaternion(double x, double y, double z, double w);
  MStatus rotateTo(const MQuaternion& q);
  MStatus rotateTo(const MEulerRotation& e);
  // Rotates further: before the current rotation in the own space, after it in kWorld.
  MStatus rotateBy(const MQuaternion& q, MSpace::Space space);
  MStatus rotateBy(const MEulerRotation& e, MSpace::Space space);
  // Adds the angles to the current angles taken in the given order.
  MStatus addRotation(const double rotation[3], RotationOrder order, MSpace::Space space);
  // The same rotation expressed in another order.
  MStatus reorderRotation(RotationOrder order);
  // The rotation of angle radians about the axis (right-handed); fails for a zero or
  // non-finite axis, leaving the rotation as it was.
  MStatus setToRotationAxis(const MVector& axis, double angle);

  // Rotation orientation Ro.
  MQuaternion rotationOrientation() const { return orientation_; }
  MStatus setRotationOrientation(const MQuaternion& q);

  // Pivots. With balance, the pivot's translation is changed so the overall transform stays
  // the same; without it, the pivot moves and the transform changes with it.
  MPoint rotatePivot(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setRotatePivot(const MPoint& pivot, MSpace::Space space, bool balance);
  MVector rotatePivotTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setRotatePivotTranslation(const MVector& v, MSpace::Space space);
  MPoint scalePivot(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setScalePivot(const MPoint& pivot, MSpace::Space space, bool balance);
  MVector scalePivotTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setScalePivotTranslation(const MVector& v, MSpace::Space space);

  bool operator==(const MTransformationMatrix& o) const { return asMatrix() == o.asMatrix(); }
  bool operator!=(const MTransformationMatrix& o) const { return !(*this == o); }
  bool isEquivalent(const MTransformationMatrix& o, double tolerance = 1.0e-10) const;

  static const MTransformationMatrix identity;

 private:
  void changed() { matrixValid_ = false; }
  void setRotationValue(const MQuaternion& q);

  MVector translation_;
  double scale_[3] = {1.0, 1.0, 1.0};
  double shear_[3] = {0.0, 0.0, 0.0};
  MPoint scalePivot_;
  MVector scalePivotTranslation_;
  MPoint rotatePivot_;
  MVector rotatePivotTranslation_;
  MQuaternion orientation_;
  // The rotation is kept as a quaternion; the Euler angles are kept too when they were given,
  // so angles beyond a half turn read back as set.
  MQuaternion rotation_;
  mutable MEulerRotation euler_;
  mutable bool eulerValid_ = true;
  // asMatrix() is cached: the stroke engine asks for it once per vertex.
  mutable MMatrix matrix_;
  mutable bool matrixValid_ = true;
};
