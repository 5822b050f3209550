// STPSVertex: the brush record of one vertex: which brush centres reach it, and with what
// normal, position, grab offset and falloff. Eight inline slots (the most centres mirroring can
// make), no heap blocks; slots below numCenters are in use.
#pragma once

#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cstdint>

class STPSVertex {
 public:
  static constexpr unsigned kMaxCenters = 8;

  double stencilValue = 1.0;
  bool selected = false;
  int32_t numCenters = 0;
  int32_t centerIndices[kMaxCenters] = {};  // index in the record's centers
  float falloffs[kMaxCenters] = {};         // falloff ramp value of that centre here
  MVector centerNormals[kMaxCenters] = {};  // zero vectors
  MPoint centerPoints[kMaxCenters] = {};    // origin points (w = 1)
  MPoint centerOffsets[kMaxCenters] = {};   // grab offsets; the origin after a selection
};
