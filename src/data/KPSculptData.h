// The sculpt singletons every part of the tool reaches directly: the settings-and-state record
// and the mesh cache. (The stencil joins them with its class.)
#pragma once

#include "data/STPSCtxData.h"
#include "data/STPSMeshStack.h"

class KPSculptData {
 public:
  static STPSCtxData Context;
  static STPSMeshStack Meshes;
};
