// Symmetry: the hit point and its vector mirrored into one brush centre per combination of
// mirror planes, in a fixed order, across the planes of object space or of world space.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <array>
#include <span>

#include "data/STPSCtxData.h"

// The sign of x, y and z for one centre.
using STMirrorSigns = std::array<double, 3>;

// The centres of a mirror-axis code, by index, the unmirrored one first: 1, 2, 4 or 8 entries
// (codes outside 0 … 7 give the unmirrored one alone). Code 7 runs unmirrored, X, XY, XYZ, Y,
// Z, YZ, XZ, so the pairs (0,1) (2,3) (4,5) (6,7) differ in one plane each.
std::span<const STMirrorSigns> mirrorSignsOf(STReflectAxis axis);

// Mirrors the world-space point and vector: `points` and `vectors` receive the centres in the
// order above. In object space (`space` 0) the mirror planes are the mesh's own coordinate
// planes (`matrix` is its object-to-world matrix). Mirrored points have w = 1; the unmirrored
// point keeps its w. Always succeeds.
MStatus getReflectionPointsAndNormals(MPoint point, MPointArray& points, MVector vector,
                                      MVectorArray& vectors, const MMatrix& matrix,
                                      STReflectAxis axis, const STSpace& space);
// The same for the point alone.
MStatus getReflectionPoints(const MPoint& point, MPointArray& points, const MMatrix& matrix,
                            STReflectAxis axis, const STSpace& space);
