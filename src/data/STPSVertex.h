// STPSVertex: the brush record of one vertex: which brush centres reach it, and with what
// normal, position, grab offset and falloff. The five arrays always hold 8 slots (the most
// centres mirroring can make); slots below numCenters are in use.
#pragma once

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>

class STPSVertex {
 public:
  static constexpr unsigned kMaxCenters = 8;

  double stencilValue = 1.0;
  bool selected = false;
  int32_t numCenters = 0;
  MIntArray centerIndices = MIntArray(kMaxCenters, 0);
  MVectorArray centerNormals = MVectorArray(kMaxCenters, MVector(0.0, 0.0, 0.0));
  MPointArray centerPoints = MPointArray(kMaxCenters, MPoint(0.0, 0.0, 0.0, 1.0));
  MPointArray centerOffsets = MPointArray(kMaxCenters, MPoint(0.0, 0.0, 0.0, 1.0));
  MFloatArray falloffs = MFloatArray(kMaxCenters, 0.0f);
};
