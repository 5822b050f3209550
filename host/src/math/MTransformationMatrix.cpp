// MTransformationMatrix: composing and decomposing transforms with pivots.
#include <maya/MTransformationMatrix.h>

#include <cmath>

// Keeps a transform as separate parts and builds the 4×4 matrix from them. Row-vector points pass
// through scale and shear about the scale pivot, then orientation and rotation about the rotate
// pivot, then translation. Two caches are shared: asMatrix rebuilds matrix_ when matrixValid_ is
// false, and eulerRotation rebuilds euler_ when eulerValid_ is false. Setters check their input
// before touching a part and call changed() when the matrix may differ. rotation_ is the master
// value, and euler_ is a view of it that also holds the rotation order.
const MTransformationMatrix MTransformationMatrix::identity;

namespace {

bool finite(const MVector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

MPoint cartesian(const MPoint& p) {
  MPoint c(p);
  return c.cartesianize();
}

// Both end values are excluded. Check this before toEulerOrder, which converts without a test.
bool validOrder(MTransformationMatrix::RotationOrder order) {
  return order > MTransformationMatrix::kInvalid && order < MTransformationMatrix::kLast;
}

// Shifts by kXYZ, so the two enums must list the orders in the same sequence; fromEulerOrder adds
// the shift back.
MEulerRotation::RotationOrder toEulerOrder(MTransformationMatrix::RotationOrder order) {
  return static_cast<MEulerRotation::RotationOrder>(order - MTransformationMatrix::kXYZ);
}

MTransformationMatrix::RotationOrder fromEulerOrder(MEulerRotation::RotationOrder order) {
  return static_cast<MTransformationMatrix::RotationOrder>(static_cast<int>(order) +
                                                           MTransformationMatrix::kXYZ);
}

// kObject, kPreTransform and kTransform are one value: the transform's own space.
bool objectSpace(MSpace::Space space) {
  return space != MSpace::kPostTransform && space != MSpace::kWorld;
}

// Upper-left 3×3 of a matrix as an affine matrix with no translation.
MMatrix linearPart(const MMatrix& m) {
  MMatrix out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.matrix[r][c] = m.matrix[r][c];
  return out;
}

void setTranslationRow(MMatrix& m, const MVector& t) {
  m.matrix[3][0] = t.x;
  m.matrix[3][1] = t.y;
  m.matrix[3][2] = t.z;
}

// The affine block [-pivot]·L·[pivot]·[after].
MMatrix aboutPivot(const MMatrix& linear, const MPoint& pivot, const MVector& after) {
  const MVector p(cartesian(pivot));
  MMatrix m = linear;
  // Expanding (q - p)·L + p + after leaves q·L plus this constant row. Scale 2 about (1, 0, 0)
  // gives x = -2 + 1 = -1, and the pivot maps to 2 - 1 = 1, itself.
  setTranslationRow(m, -(p * linear) + p + after);
  return m;
}

}  // namespace

// Splits m into translation, scale, shear and rotation. Pivots, their translations and orientation
// cannot be recovered from a matrix and are not set; column 3 is not read.
MTransformationMatrix::MTransformationMatrix(const MMatrix& m) {
  translation_ = MVector(m.matrix[3][0], m.matrix[3][1], m.matrix[3][2]);
  // The upper 3×3 is L·R with L = S·Sh lower triangular: Gram-Schmidt over its rows.
  const MVector a0(m.matrix[0][0], m.matrix[0][1], m.matrix[0][2]);
  const MVector a1(m.matrix[1][0], m.matrix[1][1], m.matrix[1][2]);
  const MVector a2(m.matrix[2][0], m.matrix[2][1], m.matrix[2][2]);
  MVector r0 = a0.normal();
  // A zero first row has no direction, so x stands in, and its scale is recorded as 0.
  if (r0.length() == 0.0) r0 = MVector::xAxis;
  scale_[0] = a0.length();
  // What is left of row 1 after removing its share along r0. Rows (2, 0, 0) and (1, 2, 0) give
  // scales 2 and 2 and, below, shear 1 / 2 = 0.5.
  MVector rest1 = a1 - r0 * (a1 * r0);
  MVector r1 = rest1.normal();
  if (r1.length() == 0.0) {
    // Row 1 is flat: choose it so that the third axis follows row 2 where it can.
    MVector r2 = (a2 - r0 * (a2 * r0)).normal();
    if (r2.length() == 0.0)
      r2 = (r0 ^ (std::fabs(r0.z) < 0.9 ? MVector::zAxis : MVector::xAxis)).normal();
    r1 = (r2 ^ r0).normal();
  }
  scale_[1] = rest1 * r1;
  // The cross product makes the three axes right-handed, which a quaternion needs. Input diag(-1,
  // 1, 1) therefore becomes scale (1, 1, -1) with a half turn about y.
  const MVector r2 = r0 ^ r1;
  const MVector rest2 = a2 - r0 * (a2 * r0) - r1 * (a2 * r1);
  // Signed so that the rotation stays proper; a mirroring matrix gets a negative Z scale.
  scale_[2] = rest2 * r2;
  // In S·Sh the shear entries are multiplied by their row's scale, so they are divided by it here;
  // a zero scale gets zero shear.
  shear_[0] = scale_[1] != 0.0 ? (a1 * r0) / scale_[1] : 0.0;
  shear_[1] = scale_[2] != 0.0 ? (a2 * r0) / scale_[2] : 0.0;
  shear_[2] = scale_[2] != 0.0 ? (a2 * r1) / scale_[2] : 0.0;
  MMatrix rot;
  for (int c = 0; c < 3; ++c) {
    rot.matrix[0][c] = r0[c];
    rot.matrix[1][c] = r1[c];
    rot.matrix[2][c] = r2[c];
  }
  MQuaternion q;
  q = rot;
  setRotationValue(q);
  // Needed even after setRotationValue, which returns early when the rotation equals the stored
  // one, while scale, shear and translation were written directly.
  changed();
}

MMatrix MTransformationMatrix::asScaleMatrix() const {
  MMatrix s;
  for (int i = 0; i < 3; ++i) s.matrix[i][i] = scale_[i];
  MMatrix sh;
  sh.matrix[1][0] = shear_[0];
  sh.matrix[2][0] = shear_[1];
  sh.matrix[2][1] = shear_[2];
  return aboutPivot(s * sh, scalePivot_, scalePivotTranslation_);
}

MMatrix MTransformationMatrix::asRotateMatrix() const {
  // Orientation is the left factor, so it acts before rotation.
  return aboutPivot(linearPart(orientation_.asMatrix() * rotation_.asMatrix()), rotatePivot_,
                    rotatePivotTranslation_);
}

MMatrix MTransformationMatrix::asMatrix() const {
  if (!matrixValid_) {
    MMatrix rotate = asRotateMatrix();
    const MVector t(rotate.matrix[3][0], rotate.matrix[3][1], rotate.matrix[3][2]);
    // Translation comes last, so it can be added straight to the last row of the rotate block.
    setTranslationRow(rotate, t + translation_);
    matrix_ = asScaleMatrix() * rotate;
    matrixValid_ = true;
  }
  return matrix_;
}

// percent is a fraction: 0 gives identity, 1 the full transform. Pivots stay where they are, and
// scale moves from 1, so 3 at 0.5 becomes 1 + 2 × 0.5 = 2.
MMatrix MTransformationMatrix::asMatrix(double percent) const {
  MTransformationMatrix part(*this);
  for (int i = 0; i < 3; ++i) {
    part.scale_[i] = 1.0 + (scale_[i] - 1.0) * percent;
    part.shear_[i] = shear_[i] * percent;
  }
  part.translation_ = translation_ * percent;
  part.scalePivotTranslation_ = scalePivotTranslation_ * percent;
  part.rotatePivotTranslation_ = rotatePivotTranslation_ * percent;
  part.rotation_ = slerp(MQuaternion::identity, rotation_, percent);
  part.orientation_ = slerp(MQuaternion::identity, orientation_, percent);
  part.eulerValid_ = false;
  // The copy brought the cached matrix along, so it has to be dropped before asMatrix.
  part.changed();
  return part.asMatrix();
}

MMatrix MTransformationMatrix::asMatrixInverse() const { return asMatrix().inverse(); }

MVector MTransformationMatrix::getTranslation(MSpace::Space, MStatus* status) const {
  if (status) *status = MStatus();
  return translation_;
}

// The space argument is ignored: translation is stored and returned as one value.
MStatus MTransformationMatrix::setTranslation(const MVector& v, MSpace::Space) {
  if (!finite(v)) return MStatus(MS::kInvalidParameter, "translation is not a finite vector");
  if (v != translation_) {
    translation_ = v;
    changed();
  }
  return MStatus();
}

MStatus MTransformationMatrix::addTranslation(const MVector& v, MSpace::Space space) {
  return setTranslation(translation_ + v, space);
}

MStatus MTransformationMatrix::getScale(double scale[3], MSpace::Space) const {
  for (int i = 0; i < 3; ++i) scale[i] = scale_[i];
  return MStatus();
}

MStatus MTransformationMatrix::setScale(const double scale[3], MSpace::Space) {
  if (!finite(scale)) return MStatus(MS::kInvalidParameter, "scale factors are not finite");
  if (scale[0] != scale_[0] || scale[1] != scale_[1] || scale[2] != scale_[2]) {
    for (int i = 0; i < 3; ++i) scale_[i] = scale[i];
    changed();
  }
  return MStatus();
}

// Adding a scale means multiplying: 2 with 3 gives 6.
MStatus MTransformationMatrix::addScale(const double scale[3], MSpace::Space space) {
  const double product[3] = {scale_[0] * scale[0], scale_[1] * scale[1], scale_[2] * scale[2]};
  return setScale(product, space);
}

MStatus MTransformationMatrix::getShear(double shear[3], MSpace::Space) const {
  for (int i = 0; i < 3; ++i) shear[i] = shear_[i];
  return MStatus();
}

MStatus MTransformationMatrix::setShear(const double shear[3], MSpace::Space) {
  if (!finite(shear)) return MStatus(MS::kInvalidParameter, "shear values are not finite");
  for (int i = 0; i < 3; ++i) shear_[i] = shear[i];
  changed();
  return MStatus();
}

MStatus MTransformationMatrix::addShear(const double shear[3], MSpace::Space space) {
  const double sum[3] = {shear_[0] + shear[0], shear_[1] + shear[1], shear_[2] + shear[2]};
  return setShear(sum, space);
}

// Normalises, then skips equal values so that cached Euler angles stay valid. Otherwise the angles
// are marked stale, and a caller that knows them must store them afterwards.
void MTransformationMatrix::setRotationValue(const MQuaternion& q) {
  const MQuaternion n = q.normal();
  if (n == rotation_) return;
  rotation_ = n;
  eulerValid_ = false;
  changed();
}

MQuaternion MTransformationMatrix::rotation() const { return rotation_; }

MEulerRotation MTransformationMatrix::eulerRotation() const {
  if (!eulerValid_) {
    // Decomposes in the order held by euler_, so the chosen order survives a rotation set by
    // quaternion.
    euler_ = MEulerRotation::decompose(rotation_.asMatrix(), euler_.order);
    eulerValid_ = true;
  }
  return euler_;
}

MTransformationMatrix::RotationOrder MTransformationMatrix::rotationOrder(MStatus* status) const {
  if (status) *status = MStatus();
  return fromEulerOrder(euler_.order);
}

MStatus MTransformationMatrix::getRotation(double rotation[3], RotationOrder& order) const {
  const MEulerRotation e = eulerRotation();
  rotation[0] = e.x;
  rotation[1] = e.y;
  rotation[2] = e.z;
  order = fromEulerOrder(e.order);
  return MStatus();
}

MStatus MTransformationMatrix::setRotation(const double rotation[3], RotationOrder order) {
  if (!validOrder(order)) return MStatus(MS::kInvalidParameter, "invalid rotation order");
  if (!finite(rotation)) return MStatus(MS::kInvalidParameter, "rotation angles are not finite");
  return rotateTo(MEulerRotation(rotation[0], rotation[1], rotation[2], toEulerOrder(order)));
}

MStatus MTransformationMatrix::getRotationQuaternion(double& x, double& y, double& z,
                                                     double& w) const {
  x = rotation_.x;
  y = rotation_.y;
  z = rotation_.z;
  w = rotation_.w;
  return MStatus();
}

MStatus MTransformationMatrix::setRotationQuaternion(double x, double y, double z, double w) {
  return rotateTo(MQuaternion(x, y, z, w));
}

MStatus MTransformationMatrix::rotateTo(const MQuaternion& q) {
  const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // The squared length is non-finite if a component is; zero is refused because normal() would
  // turn it into identity.
  if (!std::isfinite(n) || n == 0.0)
    return MStatus(MS::kInvalidParameter, "not a rotation quaternion");
  setRotationValue(q);
  return MStatus();
}

MStatus MTransformationMatrix::rotateTo(const MEulerRotation& e) {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
    return MStatus(MS::kInvalidParameter, "rotation angles are not finite");
  setRotationValue(e.asQuaternion());
  // Stored after setRotationValue, which can clear eulerValid_. This keeps the exact angles given,
  // such as a full turn plus 10 degrees, which decomposing the rotation could not restore.
  euler_ = e;
  eulerValid_ = true;
  return MStatus();
}

MStatus MTransformationMatrix::rotateBy(const MQuaternion& q, MSpace::Space space) {
  const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!std::isfinite(n) || n == 0.0)
    return MStatus(MS::kInvalidParameter, "not a rotation quaternion");
  // The left factor acts first: object space puts q before the current rotation, post-transform
  // and world space after it.
  setRotationValue(objectSpace(space) ? q.normal() * rotation_ : rotation_ * q.normal());
  return MStatus();
}

MStatus MTransformationMatrix::rotateBy(const MEulerRotation& e, MSpace::Space space) {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
    return MStatus(MS::kInvalidParameter, "rotation angles are not finite");
  return rotateBy(e.asQuaternion(), space);
}

MStatus MTransformationMatrix::addRotation(const double rotation[3], RotationOrder order,
                                           MSpace::Space) {
  if (!validOrder(order)) return MStatus(MS::kInvalidParameter, "invalid rotation order");
  if (!finite(rotation)) return MStatus(MS::kInvalidParameter, "rotation angles are not finite");
  MEulerRotation e = eulerRotation();
  // Angles are added axis by axis, so both sets must use one order; the stored ones are converted
  // to the given order, which the result keeps.
  if (e.order != toEulerOrder(order)) e = e.reorder(toEulerOrder(order));
  return rotateTo(MEulerRotation(e.x + rotation[0], e.y + rotation[1], e.z + rotation[2], e.order));
}

MStatus MTransformationMatrix::reorderRotation(RotationOrder order) {
  if (!validOrder(order)) return MStatus(MS::kInvalidParameter, "invalid rotation order");
  // The angles and order change but rotation_ does not, so the matrix stays valid and changed() is
  // not called.
  euler_ = eulerRotation().reorder(toEulerOrder(order));
  eulerValid_ = true;
  return MStatus();
}

MStatus MTransformationMatrix::setToRotationAxis(const MVector& axis, double angle) {
  if (!finite(axis) || !std::isfinite(angle) || axis.length() == 0.0)
    return MStatus(MS::kInvalidParameter, "rotation axis must be a finite, non-zero vector");
  setRotationValue(MQuaternion(angle, axis));
  return MStatus();
}

MStatus MTransformationMatrix::setRotationOrientation(const MQuaternion& q) {
  const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!std::isfinite(n) || n == 0.0)
    return MStatus(MS::kInvalidParameter, "not a rotation quaternion");
  // Kept apart from rotation_, so cached Euler angles stay valid.
  orientation_ = q.normal();
  changed();
  return MStatus();
}

MPoint MTransformationMatrix::rotatePivot(MSpace::Space space, MStatus* status) const {
  if (status) *status = MStatus();
  const MPoint p = cartesian(rotatePivot_);
  // Outside object space the pivot is reported where the rotate block and translation carry it;
  // turning about the pivot does not move it.
  return objectSpace(space) ? p : p + rotatePivotTranslation_ + translation_;
}

MStatus MTransformationMatrix::setRotatePivot(const MPoint& pivot, MSpace::Space space,
                                              bool balance) {
  MPoint p = cartesian(pivot);
  // w is tested separately because cartesianize leaves a w of 0 alone, and such a point has no
  // place.
  if (!finite(MVector(p.x, p.y, p.z)) || pivot.w == 0.0)
    return MStatus(MS::kInvalidParameter, "rotate pivot is not a finite point");
  // Reverses what rotatePivot adds, using the pivot translation from before balancing.
  if (!objectSpace(space)) p = p - rotatePivotTranslation_ - translation_;
  if (balance) {
    // Keep (q - rp)·Ro·R + rp + rpt the same for every q.
    const MVector d = rotatePivot_ - p;
    // Moving the pivot from 0 to (1, 0, 0) under 90 degrees about z gives d = (-1, 0, 0) and
    // d·Ro·R = (0, -1, 0), so (-1, 1, 0) is added. d needs the old pivot, so this runs before the
    // assignment below.
    rotatePivotTranslation_ += d - d * linearPart(orientation_.asMatrix() * rotation_.asMatrix());
  }
  if (p != rotatePivot_ || balance) {
    rotatePivot_ = p;
    changed();
  }
  return MStatus();
}

MVector MTransformationMatrix::rotatePivotTranslation(MSpace::Space, MStatus* status) const {
  if (status) *status = MStatus();
  return rotatePivotTranslation_;
}

MStatus MTransformationMatrix::setRotatePivotTranslation(const MVector& v, MSpace::Space) {
  if (!finite(v)) return MStatus(MS::kInvalidParameter, "rotate pivot translation is not finite");
  rotatePivotTranslation_ = v;
  changed();
  return MStatus();
}

MPoint MTransformationMatrix::scalePivot(MSpace::Space space, MStatus* status) const {
  if (status) *status = MStatus();
  const MPoint p = cartesian(scalePivot_);
  return objectSpace(space) ? p : p + scalePivotTranslation_ + translation_;
}

MStatus MTransformationMatrix::setScalePivot(const MPoint& pivot, MSpace::Space space,
                                             bool balance) {
  MPoint p = cartesian(pivot);
  if (!finite(MVector(p.x, p.y, p.z)) || pivot.w == 0.0)
    return MStatus(MS::kInvalidParameter, "scale pivot is not a finite point");
  if (!objectSpace(space)) p = p - scalePivotTranslation_ - translation_;
  if (balance) {
    // Keep (q - sp)·S·Sh + sp + spt the same for every q.
    const MVector d = scalePivot_ - p;
    MMatrix linear = asScaleMatrix();
    // asScaleMatrix includes the pivot's translation row; clearing it leaves S·Sh.
    setTranslationRow(linear, MVector::zero);
    // Scale 2 with the pivot moved from 0 to 1 in x gives d = -1 and adds -1 + 2 = 1.
    scalePivotTranslation_ += d - d * linear;
  }
  if (p != scalePivot_ || balance) {
    scalePivot_ = p;
    changed();
  }
  return MStatus();
}

MVector MTransformationMatrix::scalePivotTranslation(MSpace::Space, MStatus* status) const {
  if (status) *status = MStatus();
  return scalePivotTranslation_;
}

MStatus MTransformationMatrix::setScalePivotTranslation(const MVector& v, MSpace::Space) {
  if (!finite(v)) return MStatus(MS::kInvalidParameter, "scale pivot translation is not finite");
  scalePivotTranslation_ = v;
  changed();
  return MStatus();
}

// Compares the composed matrices, so different parts that build the same matrix count as
// equivalent; rotation order plays no part.
bool MTransformationMatrix::isEquivalent(const MTransformationMatrix& o, double tolerance) const {
  return asMatrix().isEquivalent(o.asMatrix(), tolerance);
}
