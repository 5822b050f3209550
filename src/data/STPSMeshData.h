// STPSMeshData: the working copy of one sculpted mesh: its path and transforms, object and
// world positions, mask and accumulation, neighbour lists, per-vertex brush records, the brush
// centres of the stroke in progress, its undo history and its surface links.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <vector>

#include "data/KPSurfaceLink.h"
#include "data/STMeshHistoryStack.h"
#include "data/STPSVertex.h"
#include "data/VTGuid.h"

class STPSMeshData {
 public:
  // A fresh random sculpt identifier, empty arrays, and a history synchronised with the
  // host's undo queue.
  STPSMeshData();

  VTGuid sculptID;
  STMeshHistoryStack history;
  KPMultiSurfaceLink surfaceLinks;  // links whose parent is this mesh
  MDagPath dagPath;                 // the mesh shape
  MObject meshObject;
  MMatrix inclusiveMatrix;         // object to world
  MMatrix inclusiveMatrixInverse;  // world to object
  std::vector<MVector> vertexDisplacements;
  MPointArray points;  // object space
  MPointArray worldPoints;
  MPointArray prevWorldPoints;
  MDoubleArray accumulation;
  std::vector<bool> touched;
  std::vector<bool> maskBits;       // set where the weight is not 1.0
  std::vector<double> maskWeights;  // 1.0 free, 0.0 frozen
  std::vector<MIntArray> connectedVertices;
  int32_t numCenters = 0;
  int32_t numVertices = 0;  // vertex count at the last update
  std::vector<STPSVertex> vertices;
  MVectorArray centerNormals;
  MPointArray centers;  // world space
  MPointArray prevCenters;
  MPoint hitPoint{0.0, 0.0, 0.0, 1.0};
  MPoint prevHitPoint{0.0, 0.0, 0.0, 1.0};
  MVector toolVector{0.0, 0.0, 0.0};
  MVector strokeNormal{0.0, 0.0, 0.0};

  // Re-reads positions and transforms and resets the per-vertex state; keeps the mask and
  // the neighbour lists when the vertex count did not change. Fails for a mesh without
  // vertices (the world arrays keep their contents) or a path that is not a mesh.
  MStatus updateMeshData();
  // worldPoints and prevWorldPoints from points; fails, changing nothing, when points is empty.
  MStatus convertPointsToWorldSpace();
  // Rebuilds connectedVertices from the mesh at `path`.
  MStatus getVertexIteratorInfo(MDagPath& path);
  // `array` becomes `count` copies of `value`.
  void initDoubleArray(unsigned count, MDoubleArray& array, double value);

  bool surfaceExists() const;
  // The host mesh's vertex count differs from the number of points held.
  bool surfaceHasChanged() const;
  bool surfaceVisible() const { return true; }

  void clearMask();
  void invertMask();
  // Writes points to the host mesh, then updates the record. Always succeeds.
  MStatus refreshSurface();

  static MStatus getGUIDFromMString(const MString& text, unsigned char (&guid)[16]);

  // History: a snapshot of the mesh and mask now; one step back (undo) or forward (redo).
  void storeMeshHistory();
  MStatus applyNextMeshHistory();
  MStatus applyPrevMeshHistory();

 private:
  MStatus takeRestoredState(const STVertexMask& mask);
};
