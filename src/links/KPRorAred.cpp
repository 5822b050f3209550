// KPRorAred: the child-follows-parent deformer.
#include "links/KPRorAred.h"

#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include "util/VTApiError.h"

namespace {

// Prints text through the status's perror and hands back kFailure, so a check in deform can report
// and leave in one return statement.
MStatus fail(const char* text) {
  MStatus status(MS::kFailure);
  status.perror(text);
  return status;
}

}  // namespace

void* KPRorAred::creator() { return new KPRorAred; }

MStatus KPRorAred::initialize() {
  MFnTypedAttribute typed;
  MStatus status;

  mChildToParentIds =
      typed.create("matchedVtxIdsIn", "mvi", MFnData::kIntArray, MObject::kNullObj, &status);
  // Must be set before addAttribute, as the node takes the attribute with the properties it has
  // then; deform picks one table out of this array by multiIndex.
  typed.setArray(true);
  status = addAttribute(mChildToParentIds);
  if (!status) VTReportApiError(VTApiErrorAt::kRorAredAddIds, status);

  parentMeshIn =
      typed.create("parentGeometryIn", "pgi", MFnData::kMesh, MObject::kNullObj, &status);
  status = addAttribute(parentMeshIn);
  if (!status) VTReportApiError(VTApiErrorAt::kRorAredAddParent, status);

  // Without these two relations, a moved parent or a new table would not mark the output dirty,
  // and the child would stay where it was. Both ends must already be attributes of the node, so
  // this follows the addAttribute calls.
  status = attributeAffects(parentMeshIn, outputGeom);
  if (!status) VTReportApiError(VTApiErrorAt::kRorAredParentAffects, status);
  status = attributeAffects(mChildToParentIds, outputGeom);
  if (!status) VTReportApiError(VTApiErrorAt::kRorAredIdsAffect, status);

  return MS::kSuccess;
}

// Works on copies of the points and writes to iter only in the last statement, after every check,
// so an early return leaves the geometry as it came in.
MStatus KPRorAred::deform(MDataBlock& block, MItGeometry& iter, const MMatrix&,
                          unsigned int multiIndex) {
  const MPlug parentPlug(thisMObject(), parentMeshIn);
  const MPlug idsPlug =
      MPlug(thisMObject(), mChildToParentIds).connectionByPhysicalIndex(multiIndex);

  // Only connected inputs drive the child; a table set as a plain value does not.
  if (!parentPlug.isConnected()) return MS::kFailure;
  if (idsPlug.isNull() || !idsPlug.isConnected()) return MS::kFailure;

  MStatus status;
  MDataHandle parentHandle = block.inputValue(parentPlug, &status);
  if (!status) return status;
  MDataHandle idsHandle = block.inputValue(idsPlug, &status);
  if (!status) return status;
  MFnIntArrayData idsData(idsHandle.data(), &status);
  if (!status) return status;
  const MIntArray ids = idsData.array();

  MPointArray child, parent;
  iter.allPositions(child, MSpace::kObject);
  MItGeometry parentIter(parentHandle, true, &status);
  // On failure parent stays empty, and the length test below turns that into the error message.
  if (status) {
    parentIter.reset();
    parentIter.allPositions(parent, MSpace::kObject);
  }

  if (parent.length() < child.length() || child.length() == 0)
    return fail("KPRorAred Error: Parent Geometry not connected or has less points than child.");
  // The loops below use one index for both arrays, so a shorter table would be read past its end.
  if (ids.length() != child.length())
    return fail("KPRorAred Error: Matching Parent Ids must be of same length as Child Vertices.");
  // A table made for another parent may name vertices this one lacks; reading them would go
  // past the parent's points.
  for (unsigned i = 0; i < ids.length(); ++i)
    if (ids[i] < 0 || unsigned(ids[i]) >= parent.length())
      return fail("KPRorAred Error: Matching Parent Ids must name vertices of the parent.");

  // With ids {4, 0, 4}, child points 0 and 2 both land on parent point 4 and child point 1 on
  // parent point 0; repeated ids are allowed.
  for (unsigned i = 0; i < child.length(); ++i) child[i] = parent[unsigned(ids[i])];
  return iter.setAllPositions(child, MSpace::kObject);
}
