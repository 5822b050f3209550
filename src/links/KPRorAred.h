// KPRorAred: the deformer that puts each vertex of a child mesh exactly on the parent vertex
// whose id its table names, so a linked child follows its parent live in the dependency graph.
#pragma once

#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class KPRorAred : public MPxDeformerNode {
 public:
  KPRorAred() = default;
  ~KPRorAred() override = default;

  // Child vertex i takes the whole point of parent vertex ids[i], in object space. Fails, and
  // the child keeps its input positions, when either input is not connected, when the parent
  // has fewer points than the child (or the child none), when the table's length is not the
  // child's vertex count, or when the table names a vertex the parent does not have.
  // localToWorld, the envelope and the weights are not used.
  MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& localToWorld,
                 unsigned int multiIndex) override;

  static void* creator();
  // Adds "matchedVtxIdsIn" (mvi, integer-array data, one element per deformed geometry) and
  // "parentGeometryIn" (pgi, mesh data); both affect the output geometry.
  static MStatus initialize();

  static MTypeId id;  // 0x11CE41
  static MObject parentMeshIn;
  static MObject mChildToParentIds;
};
