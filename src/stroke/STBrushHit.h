// Where the pointer's ray meets a cached mesh, and the ray along a centre's normal that pulls a
// mirrored centre onto the surface.
#pragma once

#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include "data/STPSMeshData.h"
#include "data/STPos.h"

struct STBrushHit {
  MPoint objectPoint;  // object space
  MPoint worldPoint;   // objectPoint × inclusiveMatrix
  int face = -1;
  MVector faceNormal;          // the face's object-space normal × inclusiveMatrix
  MVector rayDirectionObject;  // the pointer ray's direction in object space
};

// Casts the ray of the active view's pixel into the mesh's object space: the nearest hit in
// front, up to a ray parameter of 999999. False when it misses (or the view or mesh fails).
bool castPointerRay(const STPSMeshData& record, STPos<short> pixel, STBrushHit& hit);

// The face's object-space normal carried to world space as a direction (not normalised).
MVector worldFaceNormal(const STPSMeshData& record, int face);

// Pulls centre j onto the surface along its normal (both directions, ray parameter up to
// 9999). On a hit the centre moves there and, with `replaceNormal`, takes the hit face's
// normal. A miss leaves both as they were.
void projectCentre(STPSMeshData& record, unsigned j, bool replaceNormal);
