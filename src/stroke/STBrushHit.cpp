// Ray casts of the stroke engine.
#include "stroke/STBrushHit.h"

#include <maya/M3dView.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnMesh.h>

namespace {

// Casts rays against the record's mesh in object space and carries what they hit back to world
// space through inclusiveMatrix. The pointer cast and the centre projection share one helper,
// which builds its mesh function set from dagPath on every call and reports a failure there as a
// miss. Callers store results only after a hit, so a miss leaves their outputs untouched.
bool intersect(const STPSMeshData& record, const MPoint& from, const MVector& along, float maxParam,
               bool bothWays, MFloatPoint& at, int& face) {
  MStatus status;
  MFnMesh mesh(record.dagPath, &status);
  if (!status) return false;
  float param = 0.0f, b1 = 0.0f, b2 = 0.0f;
  int triangle = -1;
  // Origin and direction narrow to float here, so a hit point has single precision even though
  // centres are kept as doubles.
  return mesh.closestIntersection(MFloatPoint(float(from.x), float(from.y), float(from.z)),
                                  MFloatVector(float(along.x), float(along.y), float(along.z)),
                                  nullptr, nullptr, false, MSpace::kObject, maxParam, bothWays,
                                  nullptr, at, &param, &face, &triangle, &b1, &b2, 0.1f);
}

}  // namespace

MVector worldFaceNormal(const STPSMeshData& record, int face) {
  MVector n(0.0, 0.0, 0.0);
  MFnMesh mesh(record.dagPath);
  mesh.getPolygonNormal(face, n, MSpace::kObject);
  return n * record.inclusiveMatrix;
}

bool castPointerRay(const STPSMeshData& record, STPos<short> pixel, STBrushHit& hit) {
  MStatus status;
  M3dView view = M3dView::active3dView(&status);
  if (!status) return false;
  MPoint origin;
  MVector direction;
  if (!view.viewToObjectSpace(pixel.x, pixel.y, record.inclusiveMatrixInverse, origin, direction))
    return false;
  MFloatPoint at;
  int face = -1;
  if (!intersect(record, origin, direction, 999999.0f, false, at, face)) return false;
  hit.objectPoint = MPoint(at.x, at.y, at.z);
  hit.worldPoint = hit.objectPoint * record.inclusiveMatrix;
  hit.face = face;
  hit.faceNormal = worldFaceNormal(record, face);
  hit.rayDirectionObject = direction;
  return true;
}

void projectCentre(STPSMeshData& record, unsigned j, bool replaceNormal) {
  const MPoint from = record.centers[j] * record.inclusiveMatrixInverse;
  // For a normal made by worldFaceNormal, the inverse undoes its product with inclusiveMatrix, and
  // the ray follows the object-space face normal again.
  const MVector along = record.centerNormals[j] * record.inclusiveMatrixInverse;
  MFloatPoint at;
  int face = -1;
  // Both directions are searched because a mirrored centre can lie on either side of the surface.
  if (!intersect(record, from, along, 9999.0f, true, at, face)) return;
  record.centers[j] = MPoint(at.x, at.y, at.z) * record.inclusiveMatrix;
  if (replaceNormal) record.centerNormals[j] = worldFaceNormal(record, face);
}
