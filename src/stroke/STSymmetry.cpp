// Mirroring of the brush centre across up to three planes.
#include "stroke/STSymmetry.h"

namespace {

// Builds the mirrored brush centres of a hit by multiplying its coordinates with rows of signs.
// mirrorSignsOf picks the table for an axis code, and getReflectionPointsAndNormals applies it,
// going into mesh coordinates and back for object space. The table order fixes the output order,
// so index i means the same combination in points and vectors.
constexpr STMirrorSigns U{1, 1, 1}, X{-1, 1, 1}, Y{1, -1, 1}, Z{1, 1, -1};
constexpr STMirrorSigns XY{-1, -1, 1}, XZ{-1, 1, -1}, YZ{1, -1, -1}, XYZ{-1, -1, -1};

constexpr STMirrorSigns kNone[] = {U};
constexpr STMirrorSigns kX[] = {U, X};
constexpr STMirrorSigns kY[] = {U, Y};
constexpr STMirrorSigns kZ[] = {U, Z};
constexpr STMirrorSigns kXY[] = {U, X, XY, Y};
constexpr STMirrorSigns kXZ[] = {U, X, XZ, Z};
constexpr STMirrorSigns kYZ[] = {U, Y, YZ, Z};
constexpr STMirrorSigns kXYZ[] = {U, X, XY, XYZ, Y, Z, YZ, XZ};

MPoint mirrored(const MPoint& p, const STMirrorSigns& s) {
  // The signs of XZ, {-1, 1, -1}, turn (2, 3, 4) into (-2, 3, -4).
  return MPoint(s[0] * p.x, s[1] * p.y, s[2] * p.z, 1.0);
}

MVector mirrored(const MVector& v, const STMirrorSigns& s) {
  return MVector(s[0] * v.x, s[1] * v.y, s[2] * v.z);
}

}  // namespace

std::span<const STMirrorSigns> mirrorSignsOf(STReflectAxis axis) {
  switch (axis) {
    case kReflectX: return kX;
    case kReflectY: return kY;
    case kReflectZ: return kZ;
    case kReflectXY: return kXY;
    case kReflectXZ: return kXZ;
    case kReflectYZ: return kYZ;
    case kReflectXYZ: return kXYZ;
    default: return kNone;
  }
}

MStatus getReflectionPointsAndNormals(MPoint p, MPointArray& points, MVector n,
                                      MVectorArray& vectors, const MMatrix& m, STReflectAxis axis,
                                      const STSpace& space) {
  const bool objectSpace = space.isObjectSpace();
  if (objectSpace) {
    // Sign flips mirror across coordinate planes, so the hit must be in mesh coordinates before
    // they are applied.
    const MMatrix inverse = m.inverse();
    p = p * inverse;
    n = n * inverse;
  }
  auto signs = mirrorSignsOf(axis);
  points.clear();
  vectors.clear();
  points.append(p);
  vectors.append(n);
  // Row 0 is the unmirrored centre, already appended above.
  for (std::size_t i = 1; i < signs.size(); ++i) {
    points.append(mirrored(p, signs[i]));
    vectors.append(mirrored(n, signs[i]));
  }
  // Centre 0 went through the inverse too, so it is also brought back to world space.
  if (objectSpace)
    for (unsigned i = 0; i < points.length(); ++i) {
      points[i] = points[i] * m;
      vectors[i] = vectors[i] * m;
    }
  return MS::kSuccess;
}

MStatus getReflectionPoints(const MPoint& p, MPointArray& points, const MMatrix& m,
                            STReflectAxis axis, const STSpace& space) {
  MVectorArray unused;
  return getReflectionPointsAndNormals(p, points, MVector(0.0, 0.0, 0.0), unused, m, axis, space);
}
